/*
 * Holds the user's wording of every error code and the functions that build the errors. Such a
 * function picks a code and passes on the names its text needs; the DataError constructor then
 * calls errorText() with both, so the wording stays in one switch. The order of the arguments is
 * an agreement between the two sides: errorText() knows them only as first and second. Long names
 * from an SQL text are shortened in the wording alone, and the error's arguments() keep them
 * whole.
 */
#include "data/errors/ErrorCatalogue.h"

#include <string>

namespace data::errors {
namespace {

// The text cut to a readable length at a UTF-8 character boundary.
std::string shortened(std::string_view text) {
    // Counted in bytes, not characters: 20 Chinese characters of three bytes each just fit. The
    // dots come on top of it.
    constexpr std::size_t limit = 60;
    if (text.size() <= limit) return std::string(text);
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one starts.
    // One ASCII letter and 20 three-byte characters make 61 bytes; byte 60 is the last of a
    // character that starts at 58, so 58 bytes are kept.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text) { return "'" + shortened(text) + "'"; }

std::string notJet4(const char* what) { return std::string("不是 Jet 4.0 数据库文件：") + what; }

// For errors with a known cause: the cause comes first, then the place in the SQL text where it
// was met.
std::string syntaxErrorDetail(const char* detail, const std::string& culprit) {
    return "SQL 语法错误: " + std::string(detail) + ", " + quoted(culprit) + " 附近";
}

// Copies the view into the error, which may outlive the text the view points into.
DataError withArgument(ErrorCode code, std::string_view argument) {
    return DataError(code, {std::string(argument)});
}

}  // namespace

// Missing arguments read as empty, so a code raised without them still gets a text instead of an
// access past the end of the list.
std::string errorText(ErrorCode code, const std::vector<std::string>& arguments) {
    const std::string none;
    const std::string& first = arguments.empty() ? none : arguments[0];
    const std::string& second = arguments.size() < 2 ? none : arguments[1];
    switch (code) {
        case ErrorCode::FileMissing:
            return "数据库文件不存在";
        case ErrorCode::FileUnreadable:
            return "无法读取数据库文件";
        case ErrorCode::NotJet4Folder:
            return notJet4("文件夹");
        case ErrorCode::NotJet4NotRegularFile:
            return notJet4("不是普通文件");
        case ErrorCode::NotJet4EmptyFile:
            return notJet4("空文件");
        case ErrorCode::NotJet4UnknownFormat:
            return notJet4("未知格式");
        case ErrorCode::NotJet4Ace:
            return notJet4("ACE (.accdb) 数据库");
        case ErrorCode::NotJet4Jet3:
            return notJet4("Jet 3 数据库");
        case ErrorCode::Damaged:
            // The table is named only when it is known.
            if (first.empty()) return "数据库文件已损坏";
            return "数据库文件已损坏（表 " + first + "）";
        // Both codes show the same text, so only code() tells a missing password from a wrong one.
        case ErrorCode::WrongPassword:
        case ErrorCode::PasswordMissing:
            return "数据库密码错误";
        case ErrorCode::NestedScan:
            return "不能同时读取两个表";
        case ErrorCode::MalformedConnectionString:
            return "连接字符串格式错误";
        case ErrorCode::UnsupportedProvider:
            return "不支持的数据提供程序";
        case ErrorCode::UnsupportedEngineType:
            return "不支持的数据库引擎类型";
        case ErrorCode::InvalidAccessMode:
            return "连接字符串的访问模式无效";
        case ErrorCode::NoDataSource:
            return "连接字符串没有指定数据库文件";
        case ErrorCode::CannotOpenDatabase:
            return "无法打开数据库";
        // TADOConnection::open() falls back to this text when the password occurs in the one for
        // CannotOpenDatabase. The two must go on sharing no character, or a password could occur
        // in both.
        case ErrorCode::ConnectionFailed:
            return "连接失败";
        case ErrorCode::ConnectionClosed:
            return "数据库连接未打开";
        case ErrorCode::QueryNotOpen:
            return "查询未打开";
        case ErrorCode::NoCurrentRecord:
            return "没有当前记录";
        case ErrorCode::ColumnOutOfRange:
            return "列序号超出范围";
        case ErrorCode::InvalidBookmark:
            return "书签无效";
        case ErrorCode::CannotAccessField:
            // The only text that uses the second argument: the field comes first, then the type it
            // was asked for as.
            return "无法将字段 '" + first + "' 作为 " + second + " 类型存取";
        case ErrorCode::OutOfIntegerRange:
            return "字段 '" + first + "' 的值超出 Integer 范围";
        case ErrorCode::NotANumber:
            return "'" + first + "' 不是有效的数值";
        case ErrorCode::SyntaxError:
            // Without a culprit the text says that the statement is incomplete, as there is
            // nothing to quote.
            if (first.empty()) return "SQL 语法错误: 语句不完整";
            return "SQL 语法错误: " + quoted(first) + " 附近";
        case ErrorCode::UnclosedBracket:
            return syntaxErrorDetail("方括号未闭合", first);
        case ErrorCode::UnclosedQuote:
            return syntaxErrorDetail("引号未闭合", first);
        case ErrorCode::TooManyTables:
            return "FROM 中的表太多";
        case ErrorCode::UnknownTable:
            return "找不到表 " + quoted(first);
        case ErrorCode::DuplicateTable:
            return "表 " + quoted(first) + " 在 FROM 中出现多次";
        case ErrorCode::UnknownColumn:
            return "找不到字段 " + quoted(first);
        case ErrorCode::AmbiguousColumn:
            return "字段 " + quoted(first) + " 不明确, 它出现在多个表中";
        case ErrorCode::TypeMismatch:
            return "条件中的数据类型不匹配: " + quoted(first);
    }
    // Reached only by a value that is none of the codes above. With no default label in the
    // switch, a compiler can warn when a new code has no text.
    return "无法打开数据库";
}

DataError databaseFileMissing() { return DataError(ErrorCode::FileMissing); }

DataError databaseFileUnreadable() { return DataError(ErrorCode::FileUnreadable); }

// The code is passed on unchecked; the caller chooses which of the NotJet4 codes applies.
DataError notJet4Database(ErrorCode what) { return DataError(what); }

DataError databaseDamaged(std::string_view table) {
    // An unknown table leaves the argument list empty instead of storing an empty name.
    // TADOConnection::open() takes an empty list to mean that the text is the fixed one of its
    // code.
    if (table.empty()) return DataError(ErrorCode::Damaged);
    return withArgument(ErrorCode::Damaged, table);
}

DataError wrongPassword() { return DataError(ErrorCode::WrongPassword); }

DataError passwordMissing() { return DataError(ErrorCode::PasswordMissing); }

DataError nestedScan() { return DataError(ErrorCode::NestedScan); }

DataError malformedConnectionString() { return DataError(ErrorCode::MalformedConnectionString); }

DataError unsupportedProvider() { return DataError(ErrorCode::UnsupportedProvider); }

DataError unsupportedEngineType() { return DataError(ErrorCode::UnsupportedEngineType); }

DataError invalidAccessMode() { return DataError(ErrorCode::InvalidAccessMode); }

DataError noDataSource() { return DataError(ErrorCode::NoDataSource); }

DataError cannotOpenDatabase() { return DataError(ErrorCode::CannotOpenDatabase); }

DataError connectionFailed() { return DataError(ErrorCode::ConnectionFailed); }

DataError connectionClosed() { return DataError(ErrorCode::ConnectionClosed); }

DataError queryNotOpen() { return DataError(ErrorCode::QueryNotOpen); }

DataError noCurrentRecord() { return DataError(ErrorCode::NoCurrentRecord); }

DataError columnOutOfRange() { return DataError(ErrorCode::ColumnOutOfRange); }

DataError invalidBookmark() { return DataError(ErrorCode::InvalidBookmark); }

DataError cannotAccessField(std::string_view field, std::string_view asType) {
    // Field before type, the order in which errorText() places them.
    return DataError(ErrorCode::CannotAccessField, {std::string(field), std::string(asType)});
}

DataError outOfIntegerRange(std::string_view field) {
    return withArgument(ErrorCode::OutOfIntegerRange, field);
}

DataError notANumber(std::string_view text) { return withArgument(ErrorCode::NotANumber, text); }

DataError syntaxError(std::string_view culprit) {
    // An empty culprit stands for a statement that ends too early, and is not stored as an
    // argument.
    if (culprit.empty()) return DataError(ErrorCode::SyntaxError);
    return withArgument(ErrorCode::SyntaxError, culprit);
}

// `rest` is stored even when empty, and can be long, since the text shows only its start.
DataError unclosedBracket(std::string_view rest) {
    return withArgument(ErrorCode::UnclosedBracket, rest);
}

DataError unclosedQuote(std::string_view rest) {
    return withArgument(ErrorCode::UnclosedQuote, rest);
}

DataError tooManyTables() { return DataError(ErrorCode::TooManyTables); }

DataError unknownTable(std::string_view name) {
    return withArgument(ErrorCode::UnknownTable, name);
}

DataError duplicateTable(std::string_view name) {
    return withArgument(ErrorCode::DuplicateTable, name);
}

DataError unknownColumn(std::string_view name) {
    return withArgument(ErrorCode::UnknownColumn, name);
}

DataError ambiguousColumn(std::string_view name) {
    return withArgument(ErrorCode::AmbiguousColumn, name);
}

DataError typeMismatch(std::string_view expression) {
    return withArgument(ErrorCode::TypeMismatch, expression);
}

}  // namespace data::errors
