// The data layer's catalogue: the text of every error code, with its arguments, exactly as the
// user reads it. The other suites compare codes; the texts are checked here, once.
#include <QtTest>

#include <set>
#include <string>
#include <vector>

#include "data/errors/DataError.h"
#include "data/errors/ErrorCatalogue.h"

using data::errors::DataError;
using data::errors::ErrorCode;

// Builds one error per table row through the catalogue's functions and compares its code and UTF-8
// text with literals. cases() holds that table for the whole run. textOfEachCode takes its rows
// from it by index, and everyCodeIsChecked walks the same table to see which codes it covers.
// argumentsKeptWhole stands apart and builds its own errors, because a shortened text can't show
// whether the stored arguments were cut too.
Q_DECLARE_METATYPE(data::errors::ErrorCode)

namespace {

// One row: `error` is what the catalogue function built, while `code` and `text` are the expected
// values written out by hand. The code is needed beside the text because two codes can share one
// text, as WrongPassword and PasswordMissing do.
struct TextCase {
    const char* name;
    DataError error;
    ErrorCode code;
    const char* text;
};

namespace e = data::errors;

// Longer than the run of x's that the "long name cut" row expects before its three dots, so that
// row exercises the shortening.
const std::string kLong(70, 'x');

// The list is built on the first call and then kept, so references and indexes into it stay valid
// between the data function and the test. Codes whose text depends on the argument have a row for
// each form: syntaxError("from") names the place, syntaxError("") says the statement is
// incomplete.
const std::vector<TextCase>& cases() {
    static const std::vector<TextCase> list = {
        {"file missing", e::databaseFileMissing(), ErrorCode::FileMissing, "数据库文件不存在"},
        {"file unreadable", e::databaseFileUnreadable(), ErrorCode::FileUnreadable,
         "无法读取数据库文件"},
        {"folder", e::notJet4Database(ErrorCode::NotJet4Folder), ErrorCode::NotJet4Folder,
         "不是 Jet 4.0 数据库文件：文件夹"},
        {"not a regular file", e::notJet4Database(ErrorCode::NotJet4NotRegularFile),
         ErrorCode::NotJet4NotRegularFile, "不是 Jet 4.0 数据库文件：不是普通文件"},
        {"empty file", e::notJet4Database(ErrorCode::NotJet4EmptyFile), ErrorCode::NotJet4EmptyFile,
         "不是 Jet 4.0 数据库文件：空文件"},
        {"unknown format", e::notJet4Database(ErrorCode::NotJet4UnknownFormat),
         ErrorCode::NotJet4UnknownFormat, "不是 Jet 4.0 数据库文件：未知格式"},
        {"ACE", e::notJet4Database(ErrorCode::NotJet4Ace), ErrorCode::NotJet4Ace,
         "不是 Jet 4.0 数据库文件：ACE (.accdb) 数据库"},
        {"Jet 3", e::notJet4Database(ErrorCode::NotJet4Jet3), ErrorCode::NotJet4Jet3,
         "不是 Jet 4.0 数据库文件：Jet 3 数据库"},
        {"damaged", e::databaseDamaged(), ErrorCode::Damaged, "数据库文件已损坏"},
        {"damaged table", e::databaseDamaged("pigeon2"), ErrorCode::Damaged,
         "数据库文件已损坏（表 pigeon2）"},
        {"wrong password", e::wrongPassword(), ErrorCode::WrongPassword, "数据库密码错误"},
        {"password missing", e::passwordMissing(), ErrorCode::PasswordMissing, "数据库密码错误"},
        {"nested scan", e::nestedScan(), ErrorCode::NestedScan, "不能同时读取两个表"},
        {"malformed string", e::malformedConnectionString(), ErrorCode::MalformedConnectionString,
         "连接字符串格式错误"},
        {"provider", e::unsupportedProvider(), ErrorCode::UnsupportedProvider,
         "不支持的数据提供程序"},
        {"engine type", e::unsupportedEngineType(), ErrorCode::UnsupportedEngineType,
         "不支持的数据库引擎类型"},
        {"access mode", e::invalidAccessMode(), ErrorCode::InvalidAccessMode,
         "连接字符串的访问模式无效"},
        {"no data source", e::noDataSource(), ErrorCode::NoDataSource,
         "连接字符串没有指定数据库文件"},
        {"cannot open", e::cannotOpenDatabase(), ErrorCode::CannotOpenDatabase, "无法打开数据库"},
        {"connection failed", e::connectionFailed(), ErrorCode::ConnectionFailed, "连接失败"},
        {"connection closed", e::connectionClosed(), ErrorCode::ConnectionClosed,
         "数据库连接未打开"},
        {"query not open", e::queryNotOpen(), ErrorCode::QueryNotOpen, "查询未打开"},
        {"no current record", e::noCurrentRecord(), ErrorCode::NoCurrentRecord, "没有当前记录"},
        {"column out of range", e::columnOutOfRange(), ErrorCode::ColumnOutOfRange,
         "列序号超出范围"},
        {"bookmark", e::invalidBookmark(), ErrorCode::InvalidBookmark, "书签无效"},
        {"field as a type", e::cannotAccessField("交鸽时间", "Integer"),
         ErrorCode::CannotAccessField, "无法将字段 '交鸽时间' 作为 Integer 类型存取"},
        {"integer range", e::outOfIntegerRange("n"), ErrorCode::OutOfIntegerRange,
         "字段 'n' 的值超出 Integer 范围"},
        {"not a number", e::notANumber("3a"), ErrorCode::NotANumber, "'3a' 不是有效的数值"},
        {"syntax", e::syntaxError("from"), ErrorCode::SyntaxError, "SQL 语法错误: 'from' 附近"},
        {"syntax at the end", e::syntaxError(""), ErrorCode::SyntaxError,
         "SQL 语法错误: 语句不完整"},
        {"bracket", e::unclosedBracket("[a b"), ErrorCode::UnclosedBracket,
         "SQL 语法错误: 方括号未闭合, '[a b' 附近"},
        {"quote", e::unclosedQuote("'x"), ErrorCode::UnclosedQuote,
         "SQL 语法错误: 引号未闭合, ''x' 附近"},
        {"too many tables", e::tooManyTables(), ErrorCode::TooManyTables, "FROM 中的表太多"},
        {"unknown table", e::unknownTable("host"), ErrorCode::UnknownTable, "找不到表 'host'"},
        {"long name cut", e::unknownTable(kLong), ErrorCode::UnknownTable,
         "找不到表 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
        {"table twice", e::duplicateTable("host"), ErrorCode::DuplicateTable,
         "表 'host' 在 FROM 中出现多次"},
        {"unknown column", e::unknownColumn("h.x"), ErrorCode::UnknownColumn, "找不到字段 'h.x'"},
        {"ambiguous column", e::ambiguousColumn("id"), ErrorCode::AmbiguousColumn,
         "字段 'id' 不明确, 它出现在多个表中"},
        {"type mismatch", e::typeMismatch("a = 'x'"), ErrorCode::TypeMismatch,
         "条件中的数据类型不匹配: 'a = 'x''"},
    };
    return list;
}

}  // namespace

class TestErrorTexts : public QObject {
    Q_OBJECT

  private slots:
    // Each error carries its code and the text the catalogue gives for that code and its
    // arguments; the arguments are kept whole, also where the text shortens them.
    void textOfEachCode_data() {
        // Rows carry an index, a plain int, so TextCase need not be registered as a metatype.
        QTest::addColumn<int>("index");
        // The cast matters: Qt Test requires the streamed value to have exactly the column's type.
        for (std::size_t i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << int(i);
    }
    void textOfEachCode() {
        QFETCH(int, index);
        const TextCase& c = cases()[std::size_t(index)];
        // A failed QCOMPARE leaves the function, so the texts are compared only once the code is
        // right.
        QCOMPARE(c.error.code(), c.code);
        QCOMPARE(QString::fromUtf8(c.error.what()), QString::fromUtf8(c.text));
        // The same text must also come straight from the catalogue, given just the code and the
        // stored arguments.
        QCOMPARE(data::errors::errorText(c.code, c.error.arguments()), std::string(c.text));
        // An error rebuilt from its code and arguments must read the same as the one the catalogue
        // function made.
        QCOMPARE(DataError(c.code, c.error.arguments()).what(), std::string(c.text));
    }

    void argumentsKeptWhole() {
        QCOMPARE(data::errors::unknownTable(kLong).arguments(), std::vector<std::string>{kLong});
        // Both arguments are expected in call order. The extra parentheses keep the comma inside
        // the braces from splitting the macro's arguments.
        QCOMPARE(data::errors::cannotAccessField("f", "Float").arguments(),
                 (std::vector<std::string>{"f", "Float"}));
    }

    // The table above holds every code, so that a new code comes with its text checked.
    void everyCodeIsChecked() {
        // A set, since some codes have several rows: Damaged, SyntaxError and UnknownTable each
        // appear twice but count once.
        std::set<ErrorCode> checked;
        for (const TextCase& c : cases()) checked.insert(c.code);
        // Walks the numeric values from 0 to TypeMismatch, so the enumerators must be contiguous
        // and TypeMismatch the last; a code added after it needs this bound moved. A failure
        // prints the number of the code without a row.
        for (int code = 0; code <= int(ErrorCode::TypeMismatch); ++code)
            QVERIFY2(checked.count(ErrorCode(code)) == 1, qPrintable(QString::number(code)));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
