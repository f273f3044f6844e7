/*
 * Builds the errors the worksheet layer throws and the Chinese text each one carries. The small
 * factory functions turn their arguments into strings and construct a WorksheetError, whose
 * constructor calls worksheetErrorText to compose the message, so the wording is fixed when the
 * error is made. Failures of libxlsxwriter take one step more: their numeric code travels as
 * decimal digits and is turned back into a table index when the text is composed.
 */
#include "worksheet/WorksheetError.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <iterator>

namespace worksheet {

std::string worksheetErrorText(ErrorCode code, const std::vector<std::string>& arguments) {
    // Copied out before the switch so that no case indexes an empty vector.
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    switch (code) {
        case ErrorCode::CannotCreateFile:
            return "不能创建文件 " + first;
        case ErrorCode::WriteFailed:
            return "写流出错";
        case ErrorCode::TextTooLong:
            return "字段 '" + first + "' 的文本超过 65527 字节,无法写入工作表";
        case ErrorCode::TooManyRows:
            // With no argument the text names 65536, the same number that tooManyRows defaults to;
            // tooManyRows(1000) puts "1000" there instead.
            return "数据行数超过工作表上限 " + (first.empty() ? std::string("65536") : first) +
                   " 行,无法导出";
        case ErrorCode::XlsxTextTooLong:
            return "字段 '" + first + "' 的文本超过 32767 个字符,无法写入 xlsx 工作表";
        case ErrorCode::XlsxFailed:
            // Undoes the std::to_string of xlsxFailed: code 5 arrives as "5" and selects entry 5
            // of the table, the zip file operation text. An empty argument parses as 0.
            return xlsxErrorText(std::atoi(first.c_str()));
    }
    // Every enumerator returns above, so only a value outside the enum gets here; it shares the
    // wording of WriteFailed.
    return "写流出错";
}

WorksheetError cannotCreateFile(std::string_view fileName) {
    return WorksheetError(ErrorCode::CannotCreateFile, {std::string(fileName)});
}

WorksheetError writeFailed() { return WorksheetError(ErrorCode::WriteFailed); }

WorksheetError textTooLong(std::string_view columnName) {
    return WorksheetError(ErrorCode::TextTooLong, {std::string(columnName)});
}

WorksheetError tooManyRows(std::size_t rowLimit) {
    return WorksheetError(ErrorCode::TooManyRows, {std::to_string(rowLimit)});
}

WorksheetError xlsxTextTooLong(std::string_view columnName) {
    return WorksheetError(ErrorCode::XlsxTextTooLong, {std::string(columnName)});
}

WorksheetError xlsxFailed(int code, std::string_view fileName) {
    // Reported under the same ErrorCode as any other file that cannot be made, so code() does not
    // reveal the library. The file name is used only here.
    if (code == LXW_ERROR_CREATING_XLSX_FILE) return cannotCreateFile(fileName);
    return WorksheetError(ErrorCode::XlsxFailed, {std::to_string(code)});
}

namespace {

// Our texts of libxlsxwriter's error codes, by code.
constexpr const char* kXlsxErrorTexts[] = {
    "没有错误",                                    // LXW_NO_ERROR
    "内存不足,无法写出 xlsx 文件",                 // LXW_ERROR_MEMORY_MALLOC_FAILED
    "不能创建 xlsx 文件",                          // LXW_ERROR_CREATING_XLSX_FILE
    "不能创建 xlsx 文件的临时文件",                // LXW_ERROR_CREATING_TMPFILE
    "不能读回 xlsx 文件的临时文件",                // LXW_ERROR_READING_TMPFILE
    "写 xlsx 文件出错,磁盘可能已满",               // LXW_ERROR_ZIP_FILE_OPERATION
    "打包 xlsx 文件时参数有误",                    // LXW_ERROR_ZIP_PARAMETER_ERROR
    "xlsx 文件过大,无法打包",                      // LXW_ERROR_ZIP_BAD_ZIP_FILE
    "打包 xlsx 文件时内部出错",                    // LXW_ERROR_ZIP_INTERNAL_ERROR
    "向 xlsx 文件写入内容出错,磁盘可能已满",       // LXW_ERROR_ZIP_FILE_ADD
    "关闭 xlsx 文件出错,磁盘可能已满",             // LXW_ERROR_ZIP_CLOSE
    "xlsx 文件不支持此功能",                       // LXW_ERROR_FEATURE_NOT_SUPPORTED
    "写 xlsx 文件时缺少参数",                      // LXW_ERROR_NULL_PARAMETER_IGNORED
    "写 xlsx 文件时参数无效",                      // LXW_ERROR_PARAMETER_VALIDATION
    "工作表名称超过 31 个字符",                    // LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED
    "工作表名称含有不允许的字符",                  // LXW_ERROR_INVALID_SHEETNAME_CHARACTER
    "工作表名称不能以单引号开头或结尾",            // LXW_ERROR_SHEETNAME_START_END_APOSTROPHE
    "工作表名称已被使用",                          // LXW_ERROR_SHEETNAME_ALREADY_USED
    "参数超过 32 个字符",                          // LXW_ERROR_32_STRING_LENGTH_EXCEEDED
    "参数超过 128 个字符",                         // LXW_ERROR_128_STRING_LENGTH_EXCEEDED
    "参数超过 255 个字符",                         // LXW_ERROR_255_STRING_LENGTH_EXCEEDED
    "文本超过 32767 个字符,无法写入 xlsx 工作表",  // LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED
    "xlsx 文件中找不到共享文本",                   // LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND
    "单元格超出 xlsx 工作表的行列范围",            // LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE
    "链接超过 2079 个字符",                        // LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED
    "链接超过 65530 个",                           // LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED
    "无法读取图片的尺寸",                          // LXW_ERROR_IMAGE_DIMENSIONS
};
// The array takes its length from its entries, so a library version with more or fewer codes stops
// the build. Only the count is checked: entries must be kept in the order of the codes by hand.
static_assert(std::size(kXlsxErrorTexts) == LXW_MAX_ERRNO,
              "every error code of libxlsxwriter has its text");

}  // namespace

std::string xlsxErrorText(int code) {
    // Both ends are tested before indexing; -1, for instance, gives the general text ending in the
    // number -1.
    if (code < 0 || code >= LXW_MAX_ERRNO)
        return "写 xlsx 文件出错 (错误码 " + std::to_string(code) + ")";
    return kXlsxErrorTexts[code];
}

}  // namespace worksheet
