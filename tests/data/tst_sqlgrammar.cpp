// The SELECT statements the evaluator accepts: each clause, quoting, case, aliases and constants.
#include <QtTest>

#include "support/MemoryTableSource.h"
#include "support/QueryResultText.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Accepted statements are run against three small tables, and the names and rows they give are
// compared as text. Most cases sit in one data table; separate slots cover quoted words against
// column names, the column descriptions handed to callers, and results without rows.
class TestSqlGrammar : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void quotedNoIsTextNotTheColumn_data();
    void quotedNoIsTextNotTheColumn();
    void providerColumns();
    void emptyResultKeepsColumns();

  private:
    // Filled once in initTestCase and shared by all the cases. The statements only select, so the
    // cases do not depend on the order they run in.
    testsupport::MemoryTableSource tables_;
};

void TestSqlGrammar::initTestCase() {
    using J = JetType;
    // The helper takes just a name and a type, so the two flags are set by hand. providerColumns
    // later looks for their effect: autoNumber as autoIncrement, fixedLength as WChar instead of
    // VarWChar.
    TableColumn id = column("id", J::Long);
    id.autoNumber = true;
    TableColumn code = column("code", J::Text);
    code.fixedLength = true;
    const Value null;
    // The values are chosen to tell rules apart. arrive holds both no and NO to show that text is
    // compared without regard to case, two names contain quotes, and mc, speed, cur and dt each
    // have a NULL. Money is given in ten-thousandths: 15000 stands for 1.5, and -20000 is printed
    // as $-2. Dates are day numbers with the time as a fraction, so 40000.25 is a quarter into its
    // day.
    tables_.addTable(
        "birds",
        {id, column("rid", J::Long), column("mc", J::Long), column("name", J::Text),
         column("arrive", J::Text), column("speed", J::Double), column("flag", J::Boolean),
         column("cur", J::Money), column("dt", J::DateTime), code},
        {
            {Value::integer(1), Value::integer(1), Value::integer(2), Value::text("张三"),
             Value::text("08:01:02"), Value::real(1200.5), Value::boolean(true),
             Value::currency(15000), Value::date(40000.25), Value::text("A")},
            {Value::integer(2), Value::integer(1), Value::integer(1), Value::text("Li"),
             Value::text("no"), Value::real(0.0), Value::boolean(false), Value::currency(0),
             Value::date(40001), Value::text("B")},
            {Value::integer(3), Value::integer(2), Value::integer(1), Value::text("wang"),
             Value::text("NO"), null, Value::boolean(true), null, null, null},
            {Value::integer(4), Value::integer(1), Value::integer(0), Value::text("say \"hi\""),
             null, Value::real(900), Value::boolean(false), Value::currency(-20000),
             Value::date(39999), Value::text("D")},
            {Value::integer(5), Value::integer(2), null, Value::text("O'Neil"),
             Value::text("08:00:00"), Value::real(1100), Value::boolean(true),
             Value::currency(30000), Value::date(40002), Value::text("E")},
        });
    // The second column is called no, and both columns also contain the text no. A quoted "no" and
    // a bare no therefore select different rows.
    tables_.addTable("words", {column("arrive", J::Text), column("no", J::Text)},
                     {{Value::text("no"), Value::text("x")},
                      {Value::text("x"), Value::text("x")},
                      {Value::text("y"), Value::text("no")}});
    // Two columns are named like the words of ORDER BY, to show that by and desc still work as
    // names where a name is expected.
    tables_.addTable(
        "keys", {column("by", J::Long), column("desc", J::Long)},
        {{Value::integer(1), Value::integer(10)}, {Value::integer(2), Value::integer(20)}});
}

// WHERE keeps a row only if its condition is true, and a comparison with NULL is not: mc <> 1
// gives 1;4 and leaves out row 5, whose mc is NULL, while mc = null matches nothing. True counts
// as -1, so flag = -1 finds rows and flag = 1 none. A number alone passes when it is not zero. AND
// binds before OR: in "rid = 2 and mc = 1 or id = 1" row 3 meets the first part and row 1 the
// second, giving 1;3, and parentheses around the OR leave just 3.
void TestSqlGrammar::statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");
    struct Case {
        const char* tag;
        const char* sql;
        // Names are separated by '|'. An alias is shown in its own spelling; without one the
        // column's name is shown without its table, so birds.id becomes id.
        const char* columns;
        // Fields are separated by '|' and rows by ';', so the order of rows is part of the
        // expectation. An empty string means no rows, whereas a NULL field is written out as NULL.
        const char* rows;
    };
    // In the ORDER BY cases NULL sorts before every value and therefore comes last under desc.
    // "rid desc, mc" gives 5;3;4;2;1: among the rows with rid 2, row 5 has a NULL mc and precedes
    // row 3. Flags sort as numbers, so true, being -1, comes before false. When a name is both a
    // column and an alias the column wins: with "mc as id, id as mc" sorted by mc, the stored mc
    // values run NULL, 0, 1, 1, 2, and the two equal ones keep the table's order.
    const Case cases[] = {
        {"plain list", "select id, name from birds", "id|name",
         "1|张三;2|Li;3|wang;4|say \"hi\";5|O'Neil"},
        {"chinese aliases", "select id as 编号,name as 姓名 from birds where id=1", "编号|姓名",
         "1|张三"},
        {"keywords and names in any case",
         "SeLeCt ID As x FrOm BIRDS wHeRe Rid = 2 OrDeR bY Id DeSc", "x", "5;3"},
        {"alias keeps its spelling", "select name AS Name2 from birds where id = 2", "Name2", "Li"},
        {"bracketed names", "select [name] as [鸽 主] from [birds] where [id] = 2", "鸽 主", "Li"},
        {"bracketed reserved word", "select id as [order] from birds where id = 1", "order", "1"},
        {"qualified names", "select birds.id, BIRDS.name from birds where birds.rid = 2", "id|name",
         "3|wang;5|O'Neil"},
        {"star", "select * from birds where id = 2", "id|rid|mc|name|arrive|speed|flag|cur|dt|code",
         "2|1|1|Li|no|0|false|$0|d:40001|B"},
        {"table star", "select birds.* from birds where id = 4",
         "id|rid|mc|name|arrive|speed|flag|cur|dt|code",
         "4|1|0|say \"hi\"|NULL|900|false|$-2|d:39999|D"},
        {"star and a column", "select *, id as again from birds where id = 3",
         "id|rid|mc|name|arrive|speed|flag|cur|dt|code|again",
         "3|2|1|wang|NO|NULL|true|NULL|NULL|NULL|3"},
        {"same column twice", "select id, id as b from birds where id = 1", "id|b", "1|1"},
        {"trailing semicolon", "select id from birds where id = 1;", "id", "1"},
        {"line breaks and tabs", "select\n\tid\r\nfrom\tbirds\nwhere\r\nid=1", "id", "1"},
        {"no blanks around operators", "select id from birds where rid=1 and mc<>0 order by mc",
         "id", "2;1"},
        {"double-quoted text", "select id from birds where arrive<>\"no\"", "id", "1;5"},
        {"single-quoted text", "select id from birds where arrive = 'NO'", "id", "2;3"},
        {"single quote doubled", "select id from birds where name = 'O''Neil'", "id", "5"},
        {"single quote inside double quotes", "select id from birds where name = \"O'Neil\"", "id",
         "5"},
        {"double quote doubled", "select id from birds where name = \"say \"\"hi\"\"\"", "id", "4"},
        {"double quote inside single quotes", "select id from birds where name = 'say \"hi\"'",
         "id", "4"},
        {"chinese text", "select id from birds where name = '张三'", "id", "1"},
        {"empty text", "select id from birds where name = ''", "id", ""},
        {"negative number", "select id from birds where cur = -2", "id", "4"},
        {"plus sign", "select id from birds where rid = +2", "id", "3;5"},
        {"sign apart from digits", "select id from birds where cur = - 2", "id", "4"},
        {"decimal number", "select id from birds where speed = 1200.5", "id", "1"},
        {"equal", "select id from birds where mc = 1", "id", "2;3"},
        {"not equal", "select id from birds where mc <> 1", "id", "1;4"},
        {"less", "select id from birds where mc < 1", "id", "4"},
        {"greater", "select id from birds where mc > 1", "id", "1"},
        {"less or equal", "select id from birds where mc <= 1", "id", "2;3;4"},
        {"greater or equal", "select id from birds where mc >= 1", "id", "1;2;3"},
        {"constant on the left", "select id from birds where 1 = mc", "id", "2;3"},
        {"two columns", "select id from birds where rid = mc", "id", "2"},
        {"null constant", "select id from birds where mc = null", "id", ""},
        {"is null", "select id from birds where mc is null", "id", "5"},
        {"is not null", "select id from birds where arrive is not null", "id", "1;2;3;5"},
        {"true constant", "select id from birds where flag = true", "id", "1;3;5"},
        {"false constant", "select id from birds where flag = FALSE", "id", "2;4"},
        {"boolean true is minus one", "select id from birds where flag = -1", "id", "1;3;5"},
        {"boolean true is not one", "select id from birds where flag = 1", "id", ""},
        {"boolean column alone", "select id from birds where flag", "id", "1;3;5"},
        {"not boolean column", "select id from birds where not flag", "id", "2;4"},
        {"number column alone", "select id from birds where mc", "id", "1;2;3"},
        {"parenthesised operand", "select id from birds where (mc) = 1", "id", "2;3"},
        {"nested parentheses", "select id from birds where ((rid = 1) and (mc > 0))", "id", "1;2"},
        {"and binds tighter than or", "select id from birds where rid = 2 and mc = 1 or id = 1",
         "id", "1;3"},
        {"parentheses override", "select id from birds where rid = 2 and (mc = 1 or id = 1)", "id",
         "3"},
        {"order by unselected column", "select name from birds where rid = 1 order by mc", "name",
         "say \"hi\";Li;张三"},
        {"order by alias", "select mc as 名次, id from birds where rid = 1 order by 名次 desc",
         "名次|id", "2|1;1|2;0|4"},
        {"order by bracketed alias",
         "select mc as [名 次], id from birds where rid = 1 order by [名 次]", "名 次|id",
         "0|4;1|2;2|1"},
        {"order by qualified column", "select id from birds order by birds.speed desc", "id",
         "1;5;4;2;3"},
        {"order by explicit asc", "select id from birds where rid = 1 order by mc asc", "id",
         "4;2;1"},
        {"order by two keys", "select id from birds order by rid desc, mc", "id", "5;3;4;2;1"},
        {"order by text", "select id from birds order by name", "id", "2;5;4;3;1"},
        {"order by money", "select id from birds order by cur", "id", "3;4;2;1;5"},
        {"order by date", "select id from birds order by dt desc", "id", "5;2;1;4;3"},
        {"order by boolean puts true first", "select id from birds order by flag", "id",
         "1;3;5;2;4"},
        {"words that are names where they stand",
         "select by, desc from keys where by > 0 order by by desc", "by|desc", "2|20;1|10"},
        {"order by a column the alias names", "select mc as id, id as mc from birds order by mc",
         "id|mc", "NULL|5;0|4;1|2;1|3;2|1"},
    };
    // Aliases and values contain Chinese characters, so each literal is decoded from UTF-8; the
    // tag is passed on as it is.
    for (const Case& c : cases)
        QTest::newRow(c.tag) << QString::fromUtf8(c.sql) << QString::fromUtf8(c.columns)
                             << QString::fromUtf8(c.rows);
}

void TestSqlGrammar::statements() {
    QFETCH(QString, sql);
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    // No exception is expected, so a statement that is refused with an error fails its case here.
    const QueryResult result = executeSelect(tables_, sql.toStdString());
    // Names are compared before rows, so a wrong select list is reported as such and not as a
    // difference in the data.
    QCOMPARE(testsupport::columnNamesText(result), columns);
    QCOMPARE(testsupport::rowsText(result), rows);
}

void TestSqlGrammar::quotedNoIsTextNotTheColumn_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows");
    // Quoted, the word is a text, and the rows whose arrive is not no are x and y.
    QTest::newRow("double quotes: text") << "select arrive from words where arrive <> \"no\""
                                         << "x;y";
    QTest::newRow("single quotes: text") << "select arrive from words where arrive <> 'no'"
                                         << "x;y";
    // Bare, the word is the column, and arrive is compared with it row by row: no against x
    // differs, x against x is equal and drops out, y against no differs. That leaves no;y.
    QTest::newRow("bare word: the column") << "select arrive from words where arrive <> no"
                                           << "no;y";
    QTest::newRow("brackets: the column") << "select arrive from words where arrive <> [no]"
                                          << "no;y";
}

void TestSqlGrammar::quotedNoIsTextNotTheColumn() {
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    QCOMPARE(testsupport::rowsText(executeSelect(tables_, sql.toStdString())), rows);
}

// Checks the type codes and flags that go with each result column. The indexes follow the select
// list, not the order of the columns in the table.
void TestSqlGrammar::providerColumns() {
    const QueryResult r = executeSelect(
        tables_, "select id as 编号, name, flag, cur, speed, dt, code, mc from birds");
    QCOMPARE(r.columns.size(), std::size_t{8});
    // The alias changes the name alone; the type and the autoIncrement flag still come from the id
    // column behind it.
    QCOMPARE(QString::fromStdString(r.columns[0].name), QStringLiteral("编号"));
    QCOMPARE(r.columns[0].type, int(provider::Integer));
    QVERIFY(r.columns[0].autoIncrement);
    // name and code are both text columns. The fixedLength flag makes the difference between
    // VarWChar here and WChar for code below.
    QCOMPARE(r.columns[1].type, int(provider::VarWChar));
    QCOMPARE(r.columns[2].type, int(provider::Boolean));
    QCOMPARE(r.columns[3].type, int(provider::Currency));
    QCOMPARE(r.columns[4].type, int(provider::Double));
    QCOMPARE(r.columns[5].type, int(provider::Date));
    QCOMPARE(r.columns[6].type, int(provider::WChar));
    QCOMPARE(r.columns[7].type, int(provider::Integer));
    // mc has the same type as id but was not marked autoNumber, so the flag must come from the
    // column's definition and not from its type.
    QVERIFY(!r.columns[7].autoIncrement);
}

void TestSqlGrammar::emptyResultKeepsColumns() {
    // The ids run from 1 to 5, so 99 matches nothing. The column list, alias included, must still
    // be filled in, as it cannot be derived from any row.
    const QueryResult r =
        executeSelect(tables_, "select id, name as 姓名 from birds where id = 99");
    QCOMPARE(testsupport::columnNamesText(r), QStringLiteral("id|姓名"));
    QVERIFY(r.rows.empty());
}

// No widgets are used, so a QCoreApplication is enough to run the slots.
QTEST_GUILESS_MAIN(TestSqlGrammar)
#include "tst_sqlgrammar.moc"
