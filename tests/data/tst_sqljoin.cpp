// Queries over several tables: the hash join's row order, orphans and NULL keys, cross products.
#include <QtTest>

#include "support/MemoryTableSource.h"
#include "support/QueryResultText.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Joins are run over small tables whose contents are picked so that each rule shows in the order
// or the number of the rows. joins covers the rows of many statements; the other two slots look at
// the columns as well.
class TestSqlJoin : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void joins_data();
    void joins();
    void starCoversEveryTableInOrder();
    void emptySecondTableGivesNoRowsButColumns();

  private:
    testsupport::MemoryTableSource tables_;
};

void TestSqlJoin::initTestCase() {
    using J = JetType;
    const Value null;
    // Short helpers that keep the table literals below readable as rows.
    auto i = [](int v) { return Value::integer(v); };
    auto t = [](const char* s) { return Value::text(s); };
    // Owners, stored out of key order; 99 owns nothing.
    tables_.addTable("host",
                     {column("hostid", J::Long), column("name", J::Text), column("area", J::Text)},
                     {{i(8), t("王强"), t("东区")},
                      {i(3), t("李四"), t("西区")},
                      {i(5), t("赵六"), t("东区")},
                      {i(99), t("待分配"), null},
                      {i(4), t("钱七"), t("北区")}});
    // Pigeons: 1 has no owner, 4 an owner that does not exist.
    tables_.addTable("pigeon",
                     {column("id", J::Long), column("hostid", J::Long), column("foot", J::Text)},
                     {{i(1), null, t("f1")},
                      {i(2), i(5), t("f2")},
                      {i(3), i(3), t("f3")},
                      {i(4), i(50), t("f4")},
                      {i(5), i(5), t("f5")},
                      {i(6), i(8), t("f6")},
                      {i(7), i(4), t("f7")}});
    // It has columns but no rows, so a join with it can be resolved by name and type and still
    // find no partner.
    tables_.addTable("empty", {column("hostid", J::Long), column("x", J::Text)}, {});
    // Two rows per key, to show the second table's order within one key.
    tables_.addTable("phone", {column("owner", J::Long), column("tel", J::Text)},
                     {{i(5), t("t5a")}, {i(3), t("t3")}, {null, t("tnull")}, {i(5), t("t5b")}});
    // pid refers to a pigeon's id. Pigeon 5 is entered in two races, and the last row names pigeon
    // 1, which has no owner and so drops out once host is joined too.
    tables_.addTable(
        "race", {column("rid", J::Long), column("pid", J::Long), column("mc", J::Long)},
        {{i(1), i(5), i(1)}, {i(1), i(2), i(2)}, {i(2), i(5), i(1)}, {i(1), i(1), i(3)}});
    // The keys differ from those of kb in case, and both tables have a NULL and an empty text,
    // which must not be taken for each other. v is a whole number while w in kb is a double, for
    // the join on keys of different kinds.
    tables_.addTable("ka", {column("k", J::Text), column("v", J::Long)},
                     {{t("x"), i(1)}, {t("Y"), i(2)}, {null, i(3)}, {t(""), i(4)}});
    tables_.addTable("kb", {column("k", J::Text), column("w", J::Double)},
                     {{t("y"), Value::real(1.0)},
                      {t("X"), Value::real(2.0)},
                      {null, Value::real(3)},
                      {t(""), Value::real(4)}});
}

void TestSqlJoin::joins_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows");
    // Pigeon 1 has a NULL key and pigeon 4 the unknown owner 50, so f1 and f4 are missing. The
    // rest follow the pigeon table, although the owners are stored in another order.
    QTest::newRow("orphans and NULL keys left out, first table's order")
        << "select foot, pigeon.hostid as 编号, name from pigeon,host where "
           "pigeon.hostid=host.hostid"
        << "f2|5|赵六;f3|3|李四;f5|5|赵六;f6|8|王强;f7|4|钱七";
    QTest::newRow("equality written the other way round")
        << "select foot, name from pigeon, host where host.hostid = pigeon.hostid"
        << "f2|赵六;f3|李四;f5|赵六;f6|王强;f7|钱七";
    // With the tables swapped in FROM the owners lead: 8, 3, 5, 4. Owner 5 brings both its pigeons
    // in their stored order, and 99 has none.
    QTest::newRow("host first: the host table's order")
        << "select name, foot from host, pigeon where pigeon.hostid = host.hostid"
        << "王强|f6;李四|f3;赵六|f2;赵六|f5;钱七|f7";
    // Owner 5 has two numbers, so f2 and f5 each appear twice, t5a before t5b. Pigeons 6 and 7
    // have owners without a phone row and drop out.
    QTest::newRow("several matches keep the second table's order")
        << "select foot, tel from pigeon, phone where pigeon.hostid = phone.owner"
        << "f2|t5a;f2|t5b;f3|t3;f5|t5a;f5|t5b";
    QTest::newRow("join and a filter on each table")
        << "select foot from pigeon, host where pigeon.hostid = host.hostid and area = '东区' and "
           "id > 2"
        << "f5;f6";
    // The second condition needs a row from each table: 2 < 5 and 6 < 8 hold, while 3 < 3, 5 < 5
    // and 7 < 4 do not.
    QTest::newRow("join and a condition across the tables")
        << "select foot from pigeon, host where pigeon.hostid = host.hostid and pigeon.id < "
           "host.hostid"
        << "f2;f6";
    QTest::newRow("join condition inside parentheses")
        << "select foot from pigeon, host where (pigeon.hostid = host.hostid) and (id = 3)"
        << "f3";
    // Under OR the equality need not hold for a row to pass, so it cannot be used to pick
    // partners. AND binds first, which pairs pigeon 1 with owner 99 although its own hostid is
    // NULL.
    QTest::newRow("join under OR: nested loops")
        << "select foot, host.hostid from pigeon, host where pigeon.hostid = host.hostid or "
           "pigeon.id = 1 and "
           "host.hostid = 99"
        << "f1|99;f2|5;f3|3;f5|5;f6|8;f7|4";
    // Two pigeons pass the filter and each meets all five owners, giving ten rows; the second
    // table runs through completely before the first moves on.
    QTest::newRow("cross product: first table, then second")
        << "select pigeon.id, host.hostid from pigeon, host where pigeon.id <= 2"
        << "1|8;1|3;1|5;1|99;1|4;2|8;2|3;2|5;2|99;2|4";
    QTest::newRow("three tables")
        << "select rid, mc, foot, name from race, pigeon, host where race.pid = pigeon.id and "
           "pigeon.hostid = host.hostid"
        << "1|1|f5|赵六;1|2|f2|赵六;2|1|f5|赵六";
    // mc is the first key: both rows with mc 1 precede the one with mc 2, and desc applies to rid
    // alone, putting race 2 before race 1.
    QTest::newRow("three tables, ordered") << "select rid, mc, foot from race, pigeon, host where "
                                              "race.pid = pigeon.id and pigeon.hostid = "
                                              "host.hostid order by mc, rid desc"
                                           << "2|1|f5;1|1|f5;1|2|f2";
    // x finds X and Y finds y. The empty texts match each other as 4|4, but the two NULL keys do
    // not, so v = 3 is missing.
    QTest::newRow("text keys without regard to case, NULL never matches")
        << "select v, w from ka, kb where ka.k = kb.k"
        << "1|2;2|1;4|4";
    // The whole number 1 must find the double 1.0, so keys have to be brought to a common form
    // before they are looked up.
    QTest::newRow("number keys of different kinds") << "select v, w from ka, kb where ka.v = kb.w"
                                                    << "1|1;2|2;3|3;4|4";
    // f2 and f5 share the owner 赵六 and keep their order even under desc, so the sort has to be
    // stable.
    QTest::newRow("join and order by the second table")
        << "select foot from pigeon, host where pigeon.hostid = host.hostid order by name desc"
        << "f7;f2;f5;f6;f3";
}

void TestSqlJoin::joins() {
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    QCOMPARE(testsupport::rowsText(executeSelect(tables_, sql.toStdString())), rows);
}

void TestSqlJoin::starCoversEveryTableInOrder() {
    // The star lists the columns of pigeon and then those of host. hostid appears twice, once per
    // table, and is not merged although the join makes both values equal.
    const QueryResult r = executeSelect(
        tables_, "select * from pigeon, host where pigeon.hostid = host.hostid and id = 6");
    QCOMPARE(testsupport::columnNamesText(r), QStringLiteral("id|hostid|foot|hostid|name|area"));
    QCOMPARE(testsupport::rowsText(r), QStringLiteral("6|8|f6|8|王强|东区"));
}

void TestSqlJoin::emptySecondTableGivesNoRowsButColumns() {
    // The name x must be found and reported although its table has no row to take it from.
    const QueryResult r = executeSelect(
        tables_, "select foot, x from pigeon, empty where pigeon.hostid = empty.hostid");
    QCOMPARE(testsupport::columnNamesText(r), QStringLiteral("foot|x"));
    QVERIFY(r.rows.empty());
}

// The slots need no event loop or window, so the guiless main suffices.
QTEST_GUILESS_MAIN(TestSqlJoin)
#include "tst_sqljoin.moc"
