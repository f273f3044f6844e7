// The six export queries run by the evaluator over the club's tables (from the fixture's dump),
// checked against results worked out from the dump itself.
#include <QtTest>

#include <algorithm>
#include <functional>

#include "data/connection/ExportQueries.h"
#include "data/sql/ExecuteSelect.h"
#include "support/Dump.h"
#include "support/DumpTables.h"
#include "support/QueryResultText.h"

using namespace data;
using namespace data::connection;
using namespace data::sql;

namespace {

using data::values::Value;
using Row = std::vector<Value>;

// The rows of a dumped table, in physical order.
QList<Row> dumpRows(const char* table) {
    QList<Row> rows;
    for (const Row& r : testsupport::fixtureDump("club.json").table(table).rows) rows << r;
    return rows;
}

// The index of a column in a dumped table.
std::size_t dumpColumn(const char* table, const char* name) {
    return std::size_t(testsupport::fixtureDump("club.json").table(table).column(name));
}

// Rows stably sorted by an integer column, NULL first.
void sortByInteger(QList<Row>& rows, std::size_t column) {
    std::stable_sort(rows.begin(), rows.end(), [column](const Row& a, const Row& b) {
        const qint64 x =
            a[column].isNull() ? std::numeric_limits<qint64>::min() : a[column].number();
        const qint64 y =
            b[column].isNull() ? std::numeric_limits<qint64>::min() : b[column].number();
        return x < y;
    });
}

QString cells(const QList<Row>& rows, std::size_t column) {
    QStringList out;
    for (const Row& r : rows) out << testsupport::dumpText(r[column]);
    return out.join(QLatin1Char(';'));
}

// One column of the result, as text.
QString resultColumn(const QueryResult& r, std::size_t column) {
    QStringList out;
    for (const auto& row : r.rows) out << testsupport::valueText(row[column]);
    return out.join(QLatin1Char(';'));
}

}  // namespace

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
    QueryResult run(int kind, int race, int batch);
    testsupport::MemoryTableSource tables_;
};

void TestSqlClub::initTestCase() {
    testsupport::addDumpTables(testsupport::fixtureDump(QStringLiteral("club.json")), tables_);
}

QueryResult TestSqlClub::run(int kind, int race, int batch) {
    const auto sql = exportQueryText(kind, race, batch);
    if (!sql) qFatal("no query text");
    return executeSelect(tables_, *sql);
}

void TestSqlClub::trainingResults() {
    const QueryResult r = run(0, 0, 0);
    QCOMPARE(
        testsupport::columnNamesText(r),
        QStringLiteral("名次|所属地区|鸽主姓名|足环号码|羽色|归巢时间|分速|电子环号|参赛卡号"));
    const std::size_t mc = dumpColumn("xldj", "MC"), arrive = dumpColumn("xldj", "arrive");
    QList<Row> expected;
    for (const Row& row : dumpRows("xldj"))
        if (!row[arrive].isNull() &&
            testsupport::dumpText(row[arrive]).toLower() != QLatin1String("no") &&
            !row[mc].isNull() && row[mc].number() != 0)
            expected << row;
    sortByInteger(expected, mc);
    QCOMPARE(r.rows.size(), std::size_t(12));
    QCOMPARE(resultColumn(r, 3), cells(expected, dumpColumn("xldj", "foot")));
    QCOMPARE(resultColumn(r, 0), QStringLiteral("1;2;3;4;5;6;7;8;9;10;11;12"));
}

void TestSqlClub::raceResults_data() {
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("rows");
    QTest::newRow("race 0") << 0 << 2;
    QTest::newRow("race 1") << 1 << 20;
    QTest::newRow("race 7") << 7 << 0;
    QTest::newRow("race 10000") << 10000 << 1;
}

void TestSqlClub::raceResults() {
    QFETCH(int, race);
    QFETCH(int, rows);
    const QueryResult r = run(1, race, 0);
    QCOMPARE(r.columns.size(), std::size_t(18));
    const std::size_t rid = dumpColumn("handp", "rid"), mc = dumpColumn("handp", "mc");
    QList<Row> expected;
    for (const Row& row : dumpRows("handp"))
        if (row[rid].number() == race && !row[mc].isNull() && row[mc].number() != 0)
            expected << row;
    sortByInteger(expected, mc);
    QCOMPARE(int(r.rows.size()), rows);
    QCOMPARE(resultColumn(r, 3), cells(expected, dumpColumn("handp", "foot")));
}

void TestSqlClub::handedIn_data() {
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("rows");
    QTest::newRow("race 1, with mc 0 and NULL") << 1 << 25;
    QTest::newRow("race 2") << 2 << 8;
    QTest::newRow("race 7") << 7 << 0;
}

void TestSqlClub::handedIn() {
    QFETCH(int, race);
    QFETCH(int, rows);
    const QueryResult r = run(2, race, 0);
    const std::size_t rid = dumpColumn("handp", "rid");
    QList<Row> expected;
    for (const Row& row : dumpRows("handp"))
        if (row[rid].number() == race) expected << row;
    QCOMPARE(int(r.rows.size()), rows);
    QCOMPARE(resultColumn(r, 2), cells(expected, dumpColumn("handp", "foot")));
}

void TestSqlClub::pigeonRegister_data() {
    QTest::addColumn<int>("batch");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::newRow("batch 1") << 0 << "pigeon" << 27;
    QTest::newRow("batch 2") << 1 << "pigeon2" << 5;
    QTest::newRow("batch 3, empty table") << 2 << "pigeon3" << 0;
}

void TestSqlClub::pigeonRegister() {
    QFETCH(int, batch);
    QFETCH(QString, table);
    QFETCH(int, rows);
    const QByteArray name = table.toLatin1();
    const QueryResult r = run(3, 0, batch);
    QCOMPARE(testsupport::columnNamesText(r),
             QStringLiteral("姓名|所属地区|足环号码|羽色|电子足环|鸽主编号|参赛卡号|交鸽时间|备注|"
                            "插组1|插组2|插组3|插组4|"
                            "插组5|插组6|插组7|插组8"));
    // Owners by number: the name and area come from host.
    QMap<qint64, QString> ownerName;
    const std::size_t hostKey = dumpColumn("host", "hostid"), hostName = dumpColumn("host", "name");
    for (const Row& h : dumpRows("host"))
        ownerName[h[hostKey].number()] = testsupport::dumpText(h[hostName]);
    const std::size_t key = dumpColumn(name.constData(), "hostid"),
                      foot = dumpColumn(name.constData(), "foot");
    QStringList expected;
    for (const Row& p : dumpRows(name.constData()))
        if (!p[key].isNull() && ownerName.contains(p[key].number()))
            expected << ownerName[p[key].number()] + QLatin1Char('|') +
                            testsupport::dumpText(p[foot]);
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
    QCOMPARE(resultColumn(r, 0), QStringLiteral("8;9;6;4;2;3;7;10;1;99;12;5;11"));
}

void TestSqlClub::seriesResults() {
    const QueryResult r = run(5, 0, 0);
    QList<Row> expected = dumpRows("gsresult");
    sortByInteger(expected, dumpColumn("gsresult", "mc"));
    QCOMPARE(r.rows.size(), std::size_t(10));
    QCOMPARE(resultColumn(r, 0).left(10), QStringLiteral("NULL;NULL;"));
    QCOMPARE(resultColumn(r, 2), cells(expected, dumpColumn("gsresult", "foot")));
}

QTEST_GUILESS_MAIN(TestSqlClub)
#include "tst_sqlclub.moc"
