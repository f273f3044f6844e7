// Bad SQL texts and the messages that name their culprit.
#include <QtTest>

#include "data/errors/DataError.h"
#include "support/MemoryTableSource.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using data::errors::DataError;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Statements that must be refused are run against small tables, and the whole message is compared.
// The cases go from faults in the text, through grammar and unknown or ambiguous names, to
// conditions whose types do not fit. The tables mainly supply names and column types; what they
// hold hardly matters.
class TestSqlErrors : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void badStatements_data();
    void badStatements();
    void mismatchIsFoundWithoutRows();

  private:
    testsupport::MemoryTableSource tables_;
};

void TestSqlErrors::initTestCase() {
    using J = JetType;
    // One column for each type the mismatch cases need: number, text, binary and GUID. hostid also
    // exists in host, which makes the bare name ambiguous as soon as both tables stand in FROM.
    tables_.addTable(
        "birds",
        {column("id", J::Long), column("hostid", J::Long), column("name", J::Text),
         column("bin", J::Binary), column("g", J::Guid)},
        {{Value::integer(1), Value::integer(1), Value::text("a"), Value::bytes("x"), Value()}});
    tables_.addTable("host", {column("hostid", J::Long), column("area", J::Text)},
                     {{Value::integer(1), Value::text("东区")}});
    // Without rows no condition can be evaluated here, so an error for this table has to come from
    // the column types alone.
    tables_.addTable("nothing", {column("n", J::Long), column("s", J::Text)}, {});
}

// Each case becomes a data row of its own, so one failure does not hide the cases after it.
void TestSqlErrors::badStatements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    struct Case {
        const char* tag;
        // Messages quote this text as it is written, spelling and blanks included: ABC stays in
        // capitals, and id<>'x' is cited without blanks although other cases have them.
        const char* sql;
        // The complete message, not a part of it. The culprit stands between single quotes, so a
        // quoted text such as 'x' shows up with doubled ones, as ''x''.
        const char* message;
    };
    // Where the text ends too early the message says 语句不完整; otherwise it names the first word that
    // does not fit. In "select id, from birds" a column must follow the comma, so 'from' is named.
    // In "id == 1" the first = is accepted and the second one is named. An unclosed quote or
    // bracket is cited from its opening sign to the end of the text, and 1abc is cited as '1a',
    // the digits with the first letter. For a type mismatch the whole condition is cited, with its
    // parentheses if it has them: "not (name = 2)" gives '(name = 2)'.
    const Case cases[] = {
        {"empty text", "", "SQL 语法错误: 语句不完整"},
        {"blanks only", "  \n ", "SQL 语法错误: 语句不完整"},
        {"misspelt select", "selec id from birds", "SQL 语法错误: 'selec' 附近"},
        {"not a select", "delete from birds", "SQL 语法错误: 'delete' 附近"},
        {"no select list", "select from birds", "SQL 语法错误: 'from' 附近"},
        {"no from", "select id birds", "SQL 语法错误: 'birds' 附近"},
        {"alias without as", "select id x from birds", "SQL 语法错误: 'x' 附近"},
        {"as without alias", "select id as from birds", "SQL 语法错误: 'from' 附近"},
        {"no table", "select id from", "SQL 语法错误: 语句不完整"},
        {"comma before from", "select id, from birds", "SQL 语法错误: 'from' 附近"},
        {"comma at end of tables", "select id from birds,", "SQL 语法错误: 语句不完整"},
        {"empty where", "select id from birds where", "SQL 语法错误: 语句不完整"},
        {"no right operand", "select id from birds where id =", "SQL 语法错误: 语句不完整"},
        {"dangling and", "select id from birds where id = 1 and", "SQL 语法错误: 语句不完整"},
        {"unclosed parenthesis", "select id from birds where (id = 1", "SQL 语法错误: 语句不完整"},
        {"extra parenthesis", "select id from birds where id = 1)", "SQL 语法错误: ')' 附近"},
        {"double equals", "select id from birds where id == 1", "SQL 语法错误: '=' 附近"},
        {"order without by", "select id from birds order id", "SQL 语法错误: 'id' 附近"},
        {"order by nothing", "select id from birds order by", "SQL 语法错误: 语句不完整"},
        {"trailing word", "select id from birds extra", "SQL 语法错误: 'extra' 附近"},
        {"text after semicolon", "select id from birds; select", "SQL 语法错误: 'select' 附近"},
        {"unclosed single quote", "select id from birds where name = 'abc",
         "SQL 语法错误: 引号未闭合, ''abc' 附近"},
        {"unclosed double quote", "select id from birds where name = \"a\"\"b",
         "SQL 语法错误: 引号未闭合, '\"a\"\"b' 附近"},
        {"unclosed bracket", "select [id from birds",
         "SQL 语法错误: 方括号未闭合, '[id from birds' 附近"},
        {"empty brackets", "select [] from birds", "SQL 语法错误: '[]' 附近"},
        {"number run into a name", "select id from birds where id = 1abc",
         "SQL 语法错误: '1a' 附近"},
        {"stray character", "select id from birds where id ! 1", "SQL 语法错误: '!' 附近"},
        {"stray chinese punctuation", "select id from birds where id = 1，",
         "SQL 语法错误: '，' 附近"},
        {"sign before text", "select id from birds where id = -'x'", "SQL 语法错误: ''x'' 附近"},
        // A fault of the text is named even when the grammar goes wrong before it.
        {"unclosed quote after a grammar error", "select from birds where name = 'abc",
         "SQL 语法错误: 引号未闭合, ''abc' 附近"},
        {"stray character after a grammar error", "select id birds where id ! 1",
         "SQL 语法错误: '!' 附近"},
        {"is without null", "select id from birds where id is 1", "SQL 语法错误: '1' 附近"},
        {"unsupported like", "select id from birds where name like 'a'",
         "SQL 语法错误: 'like' 附近"},
        {"unsupported distinct", "select distinct id from birds", "SQL 语法错误: 'distinct' 附近"},
        {"unsupported group by", "select id from birds group by id", "SQL 语法错误: 'group' 附近"},
        {"reserved word as name", "select id from birds where select = 1",
         "SQL 语法错误: 'select' 附近"},
        {"unknown table", "select id from xyz", "找不到表 'xyz'"},
        {"unknown second table", "select id from birds, xyz", "找不到表 'xyz'"},
        {"unknown bracketed table", "select id from [my table]", "找不到表 'my table'"},
        {"table named twice", "select id from birds, BIRDS", "表 'BIRDS' 在 FROM 中出现多次"},
        {"unknown column", "select abc from birds", "找不到字段 'abc'"},
        {"unknown column keeps its spelling", "select ABC from birds", "找不到字段 'ABC'"},
        {"unknown qualified column", "select birds.abc from birds", "找不到字段 'birds.abc'"},
        {"qualifier not in from", "select host.hostid from birds", "找不到字段 'host.hostid'"},
        {"unknown column in where", "select id from birds where abc = 1", "找不到字段 'abc'"},
        {"unknown column in order by", "select id from birds order by abc", "找不到字段 'abc'"},
        {"star of unknown table", "select x.* from birds", "找不到表 'x'"},
        {"ambiguous in select", "select hostid from birds, host",
         "字段 'hostid' 不明确, 它出现在多个表中"},
        {"ambiguous in where", "select id from birds, host where hostid = 1",
         "字段 'hostid' 不明确, 它出现在多个表中"},
        {"ambiguous in order by", "select id from birds, host order by HostId",
         "字段 'HostId' 不明确, 它出现在多个表中"},
        {"text against number", "select id from birds where name = 1",
         "条件中的数据类型不匹配: 'name = 1'"},
        {"number against text", "select id from birds where id<>'x'",
         "条件中的数据类型不匹配: 'id<>'x''"},
        {"text column against number column", "select id from birds, host where area > id",
         "条件中的数据类型不匹配: 'area > id'"},
        {"two constants", "select id from birds where 'a' = 1",
         "条件中的数据类型不匹配: ''a' = 1'"},
        {"mismatch inside not", "select id from birds where id = 1 or not (name = 2)",
         "条件中的数据类型不匹配: '(name = 2)'"},
        {"binary against number", "select id from birds where bin = 1",
         "条件中的数据类型不匹配: 'bin = 1'"},
        {"binary against text", "select id from birds where bin = 'x'",
         "条件中的数据类型不匹配: 'bin = 'x''"},
        {"guid against text", "select id from birds where g = 'x'",
         "条件中的数据类型不匹配: 'g = 'x''"},
        {"text alone as condition", "select id from birds where name",
         "条件中的数据类型不匹配: 'name'"},
        {"text alone in parentheses", "select id from birds where (name)",
         "条件中的数据类型不匹配: '(name)'"},
    };
    // The literals hold Chinese characters as UTF-8 bytes, so they are decoded as such. The tag
    // names the data row in the test output and should stay unique and in plain ASCII.
    for (const Case& c : cases)
        QTest::newRow(c.tag) << QString::fromUtf8(c.sql) << QString::fromUtf8(c.message);
}

// Only a DataError counts as the expected outcome. An exception of another type is not caught by
// the handler and so cannot pass for a refusal.
void TestSqlErrors::badStatements() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    try {
        // toStdString encodes as UTF-8 again, so the evaluator receives the same bytes the case
        // was written with, including the full-width comma.
        executeSelect(tables_, sql.toStdString());
        // Reached when the statement was accepted. Without this line such a case would end quietly
        // and count as passed.
        QFAIL("no error");
    } catch (const DataError& e) {
        // what() returns bytes, which must be decoded as UTF-8 before they can equal the expected
        // Chinese text.
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestSqlErrors::mismatchIsFoundWithoutRows() {
    // s is text and 1 is a number. Because the table is empty, an evaluator that compared types
    // row by row would return an empty result here instead of throwing.
    QVERIFY_THROWS_EXCEPTION(DataError,
                             executeSelect(tables_, "select n from nothing where s = 1"));
    // The same with two tables: birds has one row, but its cross product with the empty table has
    // none, so s = id is never evaluated for a pair of rows. The macro checks the exception's
    // type, not its message; the wording is covered by badStatements.
    QVERIFY_THROWS_EXCEPTION(DataError,
                             executeSelect(tables_, "select n from birds, nothing where s = id"));
}

// As a console program without a GUI the test also runs where no display is available.
QTEST_GUILESS_MAIN(TestSqlErrors)
#include "tst_sqlerrors.moc"
