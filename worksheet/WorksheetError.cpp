#include "worksheet/WorksheetError.h"

namespace worksheet {

std::string worksheetErrorText(ErrorCode code, const std::vector<std::string>& arguments) {
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    switch (code) {
        case ErrorCode::CannotCreateFile:
            return "不能创建文件 " + first;
        case ErrorCode::WriteFailed:
            return "写流出错";
        case ErrorCode::TextTooLong:
            return "字段 '" + first + "' 的文本超过 65527 字节,无法写入工作表";
        case ErrorCode::TooManyRows:
            return "数据行数超过工作表上限 65536 行,无法导出";
    }
    return "写流出错";
}

WorksheetError cannotCreateFile(std::string_view fileName) {
    return WorksheetError(ErrorCode::CannotCreateFile, {std::string(fileName)});
}

WorksheetError writeFailed() { return WorksheetError(ErrorCode::WriteFailed); }

WorksheetError textTooLong(std::string_view columnName) {
    return WorksheetError(ErrorCode::TextTooLong, {std::string(columnName)});
}

WorksheetError tooManyRows() { return WorksheetError(ErrorCode::TooManyRows); }

}  // namespace worksheet
