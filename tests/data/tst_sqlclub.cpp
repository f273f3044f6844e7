// The six export queries run by the evaluator over the club's tables (from the fixture's dump),
// checked against the lists the query oracle works out from the dump itself.
#include <QtTest>

#include "data/connection/ExportQueries.h"
#include "data/sql/ExecuteSelect.h"
#include "support/Dump.h"
#include "support/DumpTables.h"
#include "support/QueryOracle.h"
#include "support/QueryResultText.h"

using namespace data;
using namespace data::connection;
using namespace data::sql;

namespace {

using testsupport::expectedList;
using testsupport::OracleList;

// Column `column` of the oracle's list, each value's text as the dump gives it.
QString cells(const OracleList& list, int column) {
    // Fields are joined with ';' exactly as resultColumn joins them, so the two strings can be
    // compared whole. Order and duplicates count, and a list without rows gives an empty string.
    QStringList out;
    for (const QList<data::values::Value>& row : list.rows)
        out << testsupport::dumpText(row[column]);
    return out.join(QLatin1Char(';'));
}

// One column of the result, as text.
QString resultColumn(const QueryResult& r, std::size_t column) {
    // Values of a result are written by valueText and those of the oracle by dumpText. A
    // comparison with cells therefore relies on both helpers giving the same text for the same
    // value.
    QStringList out;
    for (const auto& row : r.rows) out << testsupport::valueText(row[column]);
    return out.join(QLatin1Char(';'));
}

}  // namespace

// Each slot runs one kind of query through run and compares the outcome with the oracle's list,
// with fixed literals, or with both. The tables are loaded once and shared by the slots, so a slot
// must not change them.
class TestSqlClub : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void trainingResults();
    void raceResults_data();
    void raceResults();
    void handedIn_data();
    void handedIn();
    void pigeonRegister_data();
    void pigeonRegister();
    void owners();
    void seriesResults();

  private:
    // kind selects the query, 0 to 5 here. The slots vary race for kinds 1 and 2 and batch for
    // kind 3, and pass 0 wherever the argument is not under test.
    QueryResult run(int kind, int race, int batch);
    testsupport::MemoryTableSource tables_;
};

// Qt Test calls this slot once, before the first test function, so one load of the dump serves all
// the data rows.
void TestSqlClub::initTestCase() {
    testsupport::addDumpTables(testsupport::fixtureDump(QStringLiteral("club.json")), tables_);
}

QueryResult TestSqlClub::run(int kind, int race, int batch) {
    const auto sql = exportQueryText(kind, race, batch);
    // QVERIFY returns without a value and cannot be used in a function that returns a QueryResult.
    // qFatal ends the program instead, so the empty optional is not dereferenced below.
    if (!sql) qFatal("no query text");
    return executeSelect(tables_, *sql);
}

void TestSqlClub::trainingResults() {
    const QueryResult r = run(0, 0, 0);
    QCOMPARE(
        testsupport::columnNamesText(r),
        QStringLiteral("名次|所属地区|鸽主姓名|足环号码|羽色|归巢时间|分速|电子环号|参赛卡号"));
    const OracleList expected = expectedList(0, 0, 0);
    QCOMPARE(r.rows.size(), std::size_t(12));
    QCOMPARE(resultColumn(r, 3), cells(expected, 3));  // 足环号码
    // The places must come out as 1 to 12 in sequence, which pins the row order independently of
    // the oracle.
    QCOMPARE(resultColumn(r, 0), QStringLiteral("1;2;3;4;5;6;7;8;9;10;11;12"));
}

void TestSqlClub::raceResults_data() {
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("rows");
    QTest::newRow("race 0") << 0 << 2;
    QTest::newRow("race 1") << 1 << 20;
    // A race without results is a valid query: it gives no rows, yet raceResults still expects all
    // 18 columns for it.
    QTest::newRow("race 7") << 7 << 0;
    QTest::newRow("race 10000") << 10000 << 1;
}

void TestSqlClub::raceResults() {
    QFETCH(int, race);
    QFETCH(int, rows);
    const QueryResult r = run(1, race, 0);
    QCOMPARE(r.columns.size(), std::size_t(18));
    // The count is checked apart from the text, because no rows and a single row with empty text
    // would both join to an empty string.
    QCOMPARE(int(r.rows.size()), rows);
    QCOMPARE(resultColumn(r, 3), cells(expectedList(1, race, 0), 3));  // 足环号码
}

void TestSqlClub::handedIn_data() {
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("rows");
    // For the same race 1 the race results hold 20 rows. Here 25 are expected, the tag naming the
    // rows whose mc is 0 or NULL.
    QTest::newRow("race 1, with mc 0 and NULL") << 1 << 25;
    QTest::newRow("race 2") << 2 << 8;
    QTest::newRow("race 7") << 7 << 0;
}

void TestSqlClub::handedIn() {
    QFETCH(int, race);
    QFETCH(int, rows);
    const QueryResult r = run(2, race, 0);
    QCOMPARE(int(r.rows.size()), rows);
    QCOMPARE(resultColumn(r, 2), cells(expectedList(2, race, 0), 2));  // 足环号码
}

void TestSqlClub::pigeonRegister_data() {
    QTest::addColumn<int>("batch");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    // The batch argument counts from 0 while the tags count from 1: argument 0 reads pigeon, 1
    // reads pigeon2 and 2 reads pigeon3.
    QTest::newRow("batch 1") << 0 << "pigeon" << 27;
    QTest::newRow("batch 2") << 1 << "pigeon2" << 5;
    QTest::newRow("batch 3, empty table") << 2 << "pigeon3" << 0;
}

void TestSqlClub::pigeonRegister() {
    QFETCH(int, batch);
    QFETCH(QString, table);
    QFETCH(int, rows);
    const QueryResult r = run(3, 0, batch);
    QCOMPARE(testsupport::columnNamesText(r),
             QStringLiteral("姓名|所属地区|足环号码|羽色|电子足环|鸽主编号|参赛卡号|交鸽时间|备注|"
                            "插组1|插组2|插组3|插组4|"
                            "插组5|插组6|插组7|插组8"));
    // The owner's name comes from host, the leg ring from the batch's register.
    const OracleList list = expectedList(3, 0, batch);
    // These two checks are on the oracle's own columns. They make sure the values compared below
    // stem from the intended tables before the lists are trusted as expectations.
    QCOMPARE(list.columns[0].table, QStringLiteral("host"));
    QCOMPARE(list.columns[2].table, table);
    // Name and ring are joined into one entry per row, so a right ring beside the wrong owner
    // fails, which two separate column checks would also have to catch by position.
    QStringList expected;
    for (const QList<data::values::Value>& row : list.rows)
        expected << testsupport::dumpText(row[0]) + QLatin1Char('|') +
                        testsupport::dumpText(row[2]);
    QStringList actual;
    for (const auto& row : r.rows)
        actual << testsupport::valueText(row[0]) + QLatin1Char('|') +
                      testsupport::valueText(row[2]);
    QCOMPARE(int(r.rows.size()), rows);
    QCOMPARE(actual, expected);
}

void TestSqlClub::owners() {
    const QueryResult r = run(4, 0, 0);
    QCOMPARE(testsupport::columnNamesText(r),
             QStringLiteral("鸽主编号|所属地区|鸽主姓名|家庭住址|联系电话|邮政编码|备注"));
    // The owner numbers are in neither numeric nor text order, so the literal fixes the exact
    // sequence the query must give for its 13 rows.
    QCOMPARE(resultColumn(r, 0), QStringLiteral("8;9;6;4;2;3;7;10;1;99;12;5;11"));
}

void TestSqlClub::seriesResults() {
    const QueryResult r = run(5, 0, 0);
    QCOMPARE(r.rows.size(), std::size_t(10));
    // "NULL;" is five characters, so the first ten cover exactly two rows: both must have NULL in
    // the first column.
    QCOMPARE(resultColumn(r, 0).left(10), QStringLiteral("NULL;NULL;"));
    QCOMPARE(resultColumn(r, 2), cells(expectedList(5, 0, 0), 2));  // 足环号码
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSqlClub)
#include "tst_sqlclub.moc"
