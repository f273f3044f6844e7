// Which fields a query decodes: WHERE columns first, the rest only for rows that pass, each once.
#include <QtTest>

#include "support/MemoryTableSource.h"
#include "support/QueryResultText.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Every test runs one statement and then asks the table source how often each field was fetched
// and, in two of them, how often a table was scanned. Right rows alone are not enough: an extra or
// repeated read fails the test.
class TestSqlDecoding : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init before each test function, unlike initTestCase, which runs once.
    void init();
    void failingRowIsNotDecodedFurther();
    void joinReadsEachFieldOnce();
    void secondTableFilterComesBeforeItsOtherColumns();

  private:
    testsupport::MemoryTableSource tables_;
};

void TestSqlDecoding::init() {
    using J = JetType;
    // A new source replaces the used one, so the counters start again from zero. The tests compare
    // exact counts, and reads left over from an earlier test would spoil them.
    tables_ = testsupport::MemoryTableSource();
    auto i = [](int v) { return Value::integer(v); };
    auto t = [](const char* s) { return Value::text(s); };
    const Value null;
    // With rid = 1 and mc <> 0, rows 0 and 4 pass. Row 1 fails on rid, row 2 on mc being 0, and
    // row 3 on mc being NULL.
    tables_.addTable(
        "handp",
        {column("id", J::Long), column("rid", J::Long), column("mc", J::Long),
         column("name", J::Text), column("speed", J::Double), column("unused", J::Text)},
        {{i(1), i(1), i(1), t("a"), Value::real(9), t("u")},
         {i(2), i(2), i(1), t("b"), Value::real(8), t("u")},
         {i(3), i(1), i(0), t("c"), Value::real(7), t("u")},
         {i(4), i(1), null, t("d"), null, t("u")},
         {i(5), i(1), i(2), t("e"), Value::real(6), t("u")}});
    // The hostid values cover the join's cases: NULL, 5 with two owners, 50 with none, and 3 with
    // one.
    tables_.addTable("pigeon",
                     {column("id", J::Long), column("hostid", J::Long), column("foot", J::Text),
                      column("remark", J::Text)},
                     {{i(1), null, t("f1"), t("r")},
                      {i(2), i(5), t("f2"), t("r")},
                      {i(3), i(50), t("f3"), t("r")},
                      {i(4), i(3), t("f4"), t("r")}});
    tables_.addTable("host",
                     {column("hostid", J::Long), column("name", J::Text), column("area", J::Text),
                      column("address", J::Text)},
                     {{i(3), t("n3"), t("西区"), t("x")},
                      {i(5), t("n5a"), t("东区"), t("x")},
                      {i(5), t("n5b"), t("东区"), t("x")}});
}

void TestSqlDecoding::failingRowIsNotDecodedFurther() {
    const QueryResult r = executeSelect(
        tables_, "select name, speed from handp where rid = 1 and mc <> 0 order by mc");
    QCOMPARE(testsupport::rowsText(r), QStringLiteral("a|9;e|6"));
    // Sorting by mc must not cost a second pass over the table.
    QCOMPARE(tables_.scans("handp"), 1);
    // The enumerators follow the column order given to addTable in init and serve as column
    // indexes. Changing that order means changing them too.
    enum { id, rid, mc, name, speed, unused };
    struct Expected {
        int mc, name, speed;
    };
    // Row 1 already fails on rid, so not even its mc is read. Rows 2 and 3 are read up to mc and
    // no further. Rows 0 and 4 pass and have name and speed read once each.
    const Expected perRow[] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}};
    for (std::size_t row = 0; row < 5; ++row) {
        const QByteArray where = "row " + QByteArray::number(int(row));
        QVERIFY2(tables_.valueCalls("handp", row, rid) == 1, where);
        // mc stands both in WHERE and in ORDER BY, yet a row's value is fetched at most once.
        QVERIFY2(tables_.valueCalls("handp", row, mc) == perRow[row].mc, where);
        QVERIFY2(tables_.valueCalls("handp", row, name) == perRow[row].name, where);
        QVERIFY2(tables_.valueCalls("handp", row, speed) == perRow[row].speed, where);
        // Neither id nor unused is named in the statement, so they stay unread even for the rows
        // that pass.
        QVERIFY2(tables_.valueCalls("handp", row, id) == 0, where);
        QVERIFY2(tables_.valueCalls("handp", row, unused) == 0, where);
    }
}

void TestSqlDecoding::joinReadsEachFieldOnce() {
    const QueryResult r = executeSelect(tables_,
                                        "select foot, pigeon.hostid as 编号, name from pigeon, "
                                        "host where pigeon.hostid = host.hostid");
    // Pigeon 2 has owner number 5, which two host rows share, so it appears twice, in the order of
    // the host table.
    QCOMPARE(testsupport::rowsText(r), QStringLiteral("f2|5|n5a;f2|5|n5b;f4|3|n3"));
    QCOMPARE(tables_.scans("pigeon"), 1);
    QCOMPARE(tables_.scans("host"), 1);
    enum { pid, phostid, foot, remark };
    // Row 1 lands in two result rows, but its foot is still read a single time.
    const int footReads[] = {0, 1, 0, 1};  // only pigeons with an owner
    for (std::size_t row = 0; row < 4; ++row) {
        const QByteArray where = "pigeon row " + QByteArray::number(int(row));
        // hostid is both join key and selected column, and one read serves both uses. It is needed
        // for each row, since it decides whether the row joins at all.
        QVERIFY2(tables_.valueCalls("pigeon", row, phostid) == 1, where);
        QVERIFY2(tables_.valueCalls("pigeon", row, foot) == footReads[row], where);
        QVERIFY2(tables_.valueCalls("pigeon", row, pid) == 0, where);
        QVERIFY2(tables_.valueCalls("pigeon", row, remark) == 0, where);
    }
    enum { hhostid, hname, harea, haddress };
    for (std::size_t row = 0; row < 3; ++row) {
        const QByteArray where = "host row " + QByteArray::number(int(row));
        QVERIFY2(tables_.valueCalls("host", row, hhostid) == 1, where);
        // All three owners have a pigeon, numbers 3 and 5 both being in use, so each name is read
        // once.
        QVERIFY2(tables_.valueCalls("host", row, hname) == 1, where);
        QVERIFY2(tables_.valueCalls("host", row, harea) == 0, where);
        QVERIFY2(tables_.valueCalls("host", row, haddress) == 0, where);
    }
}

void TestSqlDecoding::secondTableFilterComesBeforeItsOtherColumns() {
    const QueryResult r = executeSelect(
        tables_,
        "select foot, name from pigeon, host where pigeon.hostid = host.hostid and area = '西区'");
    QCOMPARE(testsupport::rowsText(r), QStringLiteral("f4|n3"));
    // Owners outside the area: only the area is read.
    for (std::size_t row = 1; row < 3; ++row) {
        // The column indexes are 2 for area, 0 for hostid and 1 for name. The filter on area is
        // applied before the join key is fetched, so a rejected owner costs one read.
        QCOMPARE(tables_.valueCalls("host", row, 2), 1);
        QCOMPARE(tables_.valueCalls("host", row, 0), 0);
        QCOMPARE(tables_.valueCalls("host", row, 1), 0);
    }
    // A pigeon whose owner was filtered away is not decoded past its key.
    QCOMPARE(tables_.valueCalls("pigeon", 1, 1), 1);
    // Pigeon row 1 has hostid 5, and both owners with that number are in 东区. Its key finds no
    // partner, so foot is left unread.
    QCOMPARE(tables_.valueCalls("pigeon", 1, 2), 0);
}

QTEST_GUILESS_MAIN(TestSqlDecoding)
#include "tst_sqldecoding.moc"
