#include "worksheet/WorksheetError.h"

namespace worksheet {

WorksheetError cannotCreateFile(std::string_view fileName) {
    return WorksheetError("不能创建文件 " + std::string(fileName));
}

WorksheetError writeFailed() { return WorksheetError("写流出错"); }

WorksheetError textTooLong(std::string_view columnName) {
    return WorksheetError("字段 '" + std::string(columnName) +
                          "' 的文本超过 65527 字节,无法写入工作表");
}

WorksheetError tooManyRows() { return WorksheetError("数据行数超过工作表上限 65536 行,无法导出"); }

}  // namespace worksheet
