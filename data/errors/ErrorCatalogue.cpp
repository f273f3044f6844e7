#include "data/errors/ErrorCatalogue.h"

#include <string>

namespace data::errors {
namespace {

// The text cut to a readable length at a UTF-8 character boundary.
std::string shortened(std::string_view text) {
    constexpr std::size_t limit = 60;
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text) { return "'" + shortened(text) + "'"; }

DataError syntaxErrorDetail(std::string_view detail, std::string_view culprit) {
    return DataError("SQL 语法错误: " + std::string(detail) + ", " + quoted(culprit) + " 附近");
}

const char* notJet4Detail(NotJet4 what) {
    switch (what) {
        case NotJet4::Folder:
            return "文件夹";
        case NotJet4::NotRegularFile:
            return "不是普通文件";
        case NotJet4::EmptyFile:
            return "空文件";
        case NotJet4::AceDatabase:
            return "ACE (.accdb) 数据库";
        case NotJet4::Jet3Database:
            return "Jet 3 数据库";
        case NotJet4::UnknownFormat:
            break;
    }
    return "未知格式";
}

}  // namespace

DataError databaseFileMissing() { return DataError("数据库文件不存在"); }

DataError databaseFileUnreadable() { return DataError("无法读取数据库文件"); }

DataError notJet4Database(NotJet4 what) {
    return DataError(std::string("不是 Jet 4.0 数据库文件：") + notJet4Detail(what));
}

DataError databaseDamaged(std::string_view table) {
    if (table.empty()) return DataError("数据库文件已损坏");
    return DataError("数据库文件已损坏（表 " + std::string(table) + "）");
}

DataError wrongPassword() { return DataError("数据库密码错误"); }

DataError nestedScan() { return DataError("不能同时读取两个表"); }

DataError malformedConnectionString() { return DataError("连接字符串格式错误"); }

DataError unsupportedProvider() { return DataError("不支持的数据提供程序"); }

DataError unsupportedEngineType() { return DataError("不支持的数据库引擎类型"); }

DataError invalidAccessMode() { return DataError("连接字符串的访问模式无效"); }

DataError noDataSource() { return DataError("连接字符串没有指定数据库文件"); }

DataError cannotOpenDatabase() { return DataError("无法打开数据库"); }

DataError connectionFailed() { return DataError("连接失败"); }

DataError connectionClosed() { return DataError("数据库连接未打开"); }

DataError queryNotOpen() { return DataError("查询未打开"); }

DataError noCurrentRecord() { return DataError("没有当前记录"); }

DataError columnOutOfRange() { return DataError("列序号超出范围"); }

DataError invalidBookmark() { return DataError("书签无效"); }

DataError cannotAccessField(std::string_view field, std::string_view asType) {
    return DataError("无法将字段 '" + std::string(field) + "' 作为 " + std::string(asType) +
                     " 类型存取");
}

DataError outOfIntegerRange(std::string_view field) {
    return DataError("字段 '" + std::string(field) + "' 的值超出 Integer 范围");
}

DataError notANumber(std::string_view text) {
    return DataError("'" + std::string(text) + "' 不是有效的数值");
}

DataError syntaxError(std::string_view culprit) {
    if (culprit.empty()) return DataError("SQL 语法错误: 语句不完整");
    return DataError("SQL 语法错误: " + quoted(culprit) + " 附近");
}

DataError unclosedBracket(std::string_view rest) { return syntaxErrorDetail("方括号未闭合", rest); }

DataError unclosedQuote(std::string_view rest) { return syntaxErrorDetail("引号未闭合", rest); }

DataError tooManyTables() { return DataError("FROM 中的表太多"); }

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

}  // namespace data::errors
