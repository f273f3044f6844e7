// ORDER BY: NULLs first ascending and last descending, stable ties, several keys.
#include <QtTest>

#include "support/MemoryTableSource.h"
#include "support/QueryResultText.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Runs ORDER BY queries through executeSelect and checks both the order of the keys and that rows
// with equal keys stay in table order. A table of seven rows is compared with id lists written out
// by hand. One of a thousand rows is checked neighbour by neighbour instead, for several key
// ranges in both directions. Both tables are filled once in initTestCase(), which Qt Test runs
// before the tests, and their ids rise in table order, which is what makes stability visible.
class TestSqlOrder : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void order_data();
    void order();
    void tiesKeepTableOrderInLargeInput_data();
    void tiesKeepTableOrderInLargeInput();
    void withoutOrderRowsComeInTableOrder();

  private:
    testsupport::MemoryTableSource tables_;
};

void TestSqlOrder::initTestCase() {
    using J = JetType;
    const Value null;
    tables_.addTable(
        "o",
        {column("id", J::Long), column("k", J::Long), column("s", J::Text), column("r", J::Double)},
        {
            {Value::integer(1), Value::integer(2), Value::text("b"), Value::real(-0.5)},
            {Value::integer(2), null, Value::text("A"), Value::real(3)},
            {Value::integer(3), Value::integer(1), Value::text("a"), null},
            {Value::integer(4), Value::integer(2), Value::text("B"), Value::real(-10)},
            {Value::integer(5), null, null, Value::real(0)},
            {Value::integer(6), Value::integer(1), Value::text("c"), Value::real(2.5)},
            {Value::integer(7), Value::integer(3), Value::text("ä"), Value::real(-0.5)},
        });
    // Many rows with few distinct keys, so that an unstable sort would show.
    std::vector<std::vector<Value>> many;
    // Every seventh row, from row 0 on, has NULL in all its keys at once; the others take a key
    // from 0 to 4. Row 1 gives 37 % 5 = 2, so k = 2, r = 1.0, w = 2000000014 and x = 0. The LL
    // suffixes make the products 64-bit, as 4 * 1000000007 is already too large for a signed
    // 32-bit int.
    for (int i = 0; i < 1000; ++i)
        many.push_back(
            {Value::integer(i), (i % 7 == 0) ? Value() : Value::integer((i * 37) % 5),
             (i % 7 == 0) ? Value() : Value::real((i * 37) % 5 / 2.0),
             (i % 7 == 0) ? Value() : Value::integer((i * 37) % 5 * 1000000007LL),
             (i % 7 == 0) ? Value() : Value::integer(((i * 37) % 5 - 2) * 3000000000000LL)});
    // w: the keys of k spread far apart, wider than a sort by counting takes; x: wider apart
    // than 32 bits hold, negative ones too.
    tables_.addTable("many",
                     {column("id", J::Long), column("k", J::Long), column("r", J::Double),
                      column("w", J::Long), column("x", J::Long)},
                     many);
}

void TestSqlOrder::order_data() {
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("ids");
    QTest::newRow("ascending: NULL first, ties in table order") << "k"
                                                                << "2;5;3;6;1;4;7";
    QTest::newRow("explicit ascending") << "k asc"
                                        << "2;5;3;6;1;4;7";
    // Not the ascending list backwards: the keys turn round, but 1 still comes before 4 and 3
    // before 6.
    QTest::newRow("descending: NULL last, ties in table order") << "k desc"
                                                                << "7;1;4;3;6;2;5";
    // Rows 2 and 3 ("A", "a") tie, as do 1 and 4 ("b", "B"), so each pair keeps table order. Row
    // 7, "ä", comes after "c".
    QTest::newRow("text without regard to case") << "s"
                                                 << "5;2;3;1;4;6;7";
    QTest::newRow("text descending") << "s desc"
                                     << "7;6;1;4;2;3;5";
    // The desc belongs to s alone. Within k = 1 row 6 ("c") precedes row 3 ("a"), and within the
    // NULL keys row 5 comes last because its s is NULL too.
    QTest::newRow("two keys") << "k, s desc"
                              << "2;5;6;3;1;4;7";
    // Ids are unique, so no tie is left and this is the exact reverse of the ascending order by k.
    QTest::newRow("two keys, both descending") << "k desc, id desc"
                                               << "7;4;1;6;3;5;2";
    // Rows 1 and 7 tie at -0.5 and keep table order, after -10 and before 0.
    QTest::newRow("doubles with negatives") << "r"
                                            << "3;4;1;7;5;6;2";
    QTest::newRow("double ties keep order, descending") << "r desc"
                                                        << "2;6;5;1;7;4;3";
}

void TestSqlOrder::order() {
    QFETCH(QString, orderBy);
    QFETCH(QString, ids);
    const QString sql = QStringLiteral("select id from o order by ") + orderBy;
    QCOMPARE(testsupport::rowsText(executeSelect(tables_, sql.toStdString())), ids);
}

void TestSqlOrder::tiesKeepTableOrderInLargeInput_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("descending");
    QTest::newRow("integers ascending") << "k" << false;
    QTest::newRow("integers descending") << "k" << true;
    QTest::newRow("doubles ascending") << "r" << false;
    QTest::newRow("doubles descending") << "r" << true;
    QTest::newRow("integers far apart ascending") << "w" << false;
    QTest::newRow("integers far apart descending") << "w" << true;
    QTest::newRow("integers wider apart than 32 bits ascending") << "x" << false;
    QTest::newRow("integers wider apart than 32 bits descending") << "x" << true;
}

// k is selected whichever column sorts, because r, w and x are each computed from k so that they
// rise with it and are NULL in the same rows. Checking the order of k therefore checks the order
// of any of them.
void TestSqlOrder::tiesKeepTableOrderInLargeInput() {
    QFETCH(QString, key);
    QFETCH(bool, descending);
    // The key column decides the order; k, r and w rise together.
    const std::string sql =
        "select k, id from many order by " + key.toStdString() + (descending ? " desc" : "");
    const QueryResult r = executeSelect(tables_, sql);
    // A failed QCOMPARE leaves the function, so the row accesses below, front() and back() among
    // them, can count on a full result.
    QCOMPARE(r.rows.size(), std::size_t{1000});
    for (std::size_t i = 1; i < r.rows.size(); ++i) {
        const Value& pk = r.rows[i - 1][0];
        const Value& k = r.rows[i][0];
        // NULL is below every number: first ascending, last descending.
        const long prevKey = pk.isNull() ? -1 : long(pk.number());
        // The real keys start at 0, so -1 puts NULL below them and also makes two neighbouring
        // NULLs count as a tie.
        const long rowKey = k.isNull() ? -1 : long(k.number());
        if (descending)
            QVERIFY2(prevKey >= rowKey, qPrintable(QString::number(i)));
        else
            QVERIFY2(prevKey <= rowKey, qPrintable(QString::number(i)));
        // Ids must rise within a tie in both directions, since descending turns the keys round but
        // not the tied rows. The run of NULLs is held to this as well.
        if (prevKey == rowKey)
            QVERIFY2(r.rows[i - 1][1].number() < r.rows[i][1].number(),
                     qPrintable(QString::number(i)));
    }
    // The loop looks at neighbours only and would accept keys without a single NULL. These two
    // lines demand a NULL at one end and a number at the other.
    QCOMPARE(r.rows.front()[0].isNull(), !descending);
    QCOMPARE(r.rows.back()[0].isNull(), descending);
}

void TestSqlOrder::withoutOrderRowsComeInTableOrder() {
    QCOMPARE(testsupport::rowsText(executeSelect(tables_, "select id from o")),
             QStringLiteral("1;2;3;4;5;6;7"));
}

QTEST_GUILESS_MAIN(TestSqlOrder)
#include "tst_sqlorder.moc"
