/*
 * Builds the DataError for each way a statement can be rejected. The functions return the error
 * and leave throwing to the caller, and text taken from the SQL passes through quoted, which
 * bounds its length.
 */
#include "data/sql/SqlErrors.h"

#include <string>

namespace data::sql {
namespace {

// The text cut to a readable length at a UTF-8 character boundary.
std::string shortened(std::string_view text) {
    constexpr std::size_t limit = 60;
    if (text.size() <= limit) return std::string(text);
    // text[cut] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. With a three-byte character at bytes 59 to 61, cut moves from 60 to 59.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text) { return "'" + shortened(text) + "'"; }

}  // namespace

DataError syntaxError(std::string_view culprit) {
    // With no culprit to quote, the message says the statement is incomplete.
    if (culprit.empty()) return DataError("SQL 语法错误: 语句不完整");
    return DataError("SQL 语法错误: " + quoted(culprit) + " 附近");
}

DataError syntaxErrorDetail(std::string_view detail, std::string_view culprit) {
    return DataError("SQL 语法错误: " + std::string(detail) + ", " + quoted(culprit) + " 附近");
}

DataError unknownTable(std::string_view name) { return DataError("找不到表 " + quoted(name)); }

DataError duplicateTable(std::string_view name) {
    return DataError("表 " + quoted(name) + " 在 FROM 中出现多次");
}

DataError unknownColumn(std::string_view name) { return DataError("找不到字段 " + quoted(name)); }

DataError ambiguousColumn(std::string_view name) {
    return DataError("字段 " + quoted(name) + " 不明确, 它出现在多个表中");
}

DataError typeMismatch(std::string_view expression) {
    return DataError("条件中的数据类型不匹配: " + quoted(expression));
}

}  // namespace data::sql
