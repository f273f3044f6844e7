#include "worksheet/WorksheetError.h"

#include <xlsxwriter.h>

#include <iterator>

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

namespace worksheet {

WorksheetError tooManyRows(std::size_t rowLimit) {
    return WorksheetError("数据行数超过工作表上限 " + std::to_string(rowLimit) + " 行,无法导出");
}

WorksheetError xlsxTextTooLong(std::string_view columnName) {
    return WorksheetError("字段 '" + std::string(columnName) +
                          "' 的文本超过 32767 个字符,无法写入 xlsx 工作表");
}

namespace {

// The texts of libxlsxwriter's error codes, by code.
constexpr const char* kXlsxErrorTexts[] = {
    "没有错误",                                    // LXW_NO_ERROR
    "内存不足,无法写出 xlsx 文件",                 // LXW_ERROR_MEMORY_MALLOC_FAILED
    nullptr,                                       // LXW_ERROR_CREATING_XLSX_FILE: the file named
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
static_assert(std::size(kXlsxErrorTexts) == LXW_MAX_ERRNO,
              "every error code of libxlsxwriter has its text");

}  // namespace

WorksheetError xlsxFailed(int code, std::string_view fileName) {
    if (code == LXW_ERROR_CREATING_XLSX_FILE) return cannotCreateFile(fileName);
    if (code < 0 || code >= LXW_MAX_ERRNO)
        return WorksheetError("写 xlsx 文件出错(错误码 " + std::to_string(code) + ")");
    return WorksheetError(kXlsxErrorTexts[code]);
}

}  // namespace worksheet
