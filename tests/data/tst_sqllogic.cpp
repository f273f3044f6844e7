// WHERE under three-valued logic, and how numbers and texts of different kinds compare.
#include <QtTest>

#include "support/MemoryTableSource.h"
#include "support/QueryResultText.h"
#include "data/sql/ExecuteSelect.h"

using namespace data;
using namespace data::sql;
using namespace data::values;
using testsupport::column;

// Runs WHERE conditions through executeSelect against two in-memory tables and compares the ids of
// the rows that come back with an expected list. Qt Test calls initTestCase() first, which fills
// the shared tables_, and then runs each test once per row of the _data slot that bears its name.
// One table holds the pairs of true, false and unknown inputs, the other holds one value per
// column type in each row. The expected lists rest on the ids and the row order set there, so a
// changed table row means rechecking the lists.
class TestSqlLogic : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void threeValuedLogic_data();
    void threeValuedLogic();
    void comparisons_data();
    void comparisons();

  private:
    QString ids(const QString& table, const QString& where);
    // Filled once in initTestCase() and only read after that, so the test rows do not depend on
    // the order they run in.
    testsupport::MemoryTableSource tables_;
};

void TestSqlLogic::initTestCase() {
    using J = JetType;
    // Every pair of a and b out of 1, 0 and NULL.
    std::vector<std::vector<Value>> pairs;
    // The order here fixes the ids of t, and Value() is the NULL. A new or moved option would
    // renumber the rows that the expected lists name.
    const Value options[] = {Value::integer(1), Value::integer(0), Value()};
    int id = 1;
    // The outer loop sets a and the inner one b, so the id is 3 * (place of a) + (place of b) + 1,
    // places counted from 0: a = 0 and b = NULL gives 3 * 1 + 2 + 1 = 6.
    for (const Value& a : options)
        for (const Value& b : options) pairs.push_back({Value::integer(id++), a, b});
    tables_.addTable("t", {column("id", J::Long), column("a", J::Long), column("b", J::Long)},
                     pairs);

    // Currency is given in ten-thousandths, so 20000 is 2 and 70001 is 7.0001. Row 5 is NULL
    // except for its id, f and s, and row 6 lacks only d and bin. Bytes that hold a zero are built
    // with an explicit length, because a plain C string would end at that zero. Row 4 has empty
    // bytes, which are not NULL.
    tables_.addTable(
        "mix",
        {column("id", J::Long), column("i", J::Long), column("r", J::Double), column("c", J::Money),
         column("f", J::Boolean), column("d", J::DateTime), column("n", J::Numeric),
         column("s", J::Text), column("by", J::Byte), column("sm", J::Int), column("fl", J::Float),
         column("bin", J::Binary)},
        {
            {Value::integer(1), Value::integer(2), Value::real(2.0), Value::currency(20000),
             Value::boolean(true), Value::date(2.0), Value::decimal("2.00"), Value::text("Apple"),
             Value::integer(2), Value::integer(-1), Value::real(0.5),
             Value::bytes(std::string("\x00\x01", 2))},
            {Value::integer(2), Value::integer(-1), Value::real(-1.5), Value::currency(-15000),
             Value::boolean(false), Value::date(-1.5), Value::decimal("-1.50"),
             Value::text("apple"), Value::integer(0), Value::integer(0), Value::real(-0.25),
             Value::bytes(std::string("\x00", 1))},
            {Value::integer(3), Value::integer(3), Value::real(2.5), Value::currency(25000),
             Value::boolean(true), Value::date(40000.5), Value::decimal("2.50"),
             Value::text("Äpfel"), Value::integer(255), Value::integer(32767), Value::real(2.5),
             Value::bytes("\xff")},
            {Value::integer(4), Value::integer(0), Value::real(0.0), Value::currency(0),
             Value::boolean(false), Value::date(0.0), Value::decimal("0.00"), Value::text("banana"),
             Value::integer(1), Value::integer(1), Value::real(0.0), Value::bytes("")},
            {Value::integer(5), Value(), Value(), Value(), Value::boolean(false), Value(), Value(),
             Value::text("ÄPFEL"), Value(), Value(), Value(), Value()},
            {Value::integer(6), Value::integer(7), Value::real(7.000001), Value::currency(70001),
             Value::boolean(false), Value(), Value::decimal("7.0001"), Value::text("ПРИВЕТ"),
             Value::integer(7), Value::integer(7), Value::real(7.0), Value()},
        });
}

// No ORDER BY is given, so the expected lists are in table order. Both arguments go into one arg()
// call, so a percent sign in the condition is not taken for a place marker. toStdString() gives
// UTF-8, which is how the non-ASCII literals reach the query.
QString TestSqlLogic::ids(const QString& table, const QString& where) {
    const QString sql = QStringLiteral("select id from %1 where %2").arg(table, where);
    return testsupport::rowsText(executeSelect(tables_, sql.toStdString()));
}

// Rows of t: 1 (1,1) 2 (1,0) 3 (1,N) 4 (0,1) 5 (0,0) 6 (0,N) 7 (N,1) 8 (N,0) 9 (N,N).
void TestSqlLogic::threeValuedLogic_data() {
    QTest::addColumn<QString>("where");
    // Ids joined by semicolons; an empty text means that no row may match.
    QTest::addColumn<QString>("ids");
    QTest::newRow("equal leaves NULL out") << "a = 1"
                                           << "1;2;3";
    QTest::newRow("not equal leaves NULL out") << "a <> 1"
                                               << "4;5;6";
    // NOT takes in the whole comparison. Rows 7 to 9 have a NULL a, and the negation of unknown is
    // still unknown, so they show up neither here nor under a = 1.
    QTest::newRow("not of unknown is unknown") << "not a = 1"
                                               << "4;5;6";
    QTest::newRow("double negation") << "not not a = 1"
                                     << "1;2;3";
    QTest::newRow("and") << "a = 1 and b = 1"
                         << "1";
    // Rows 6 (0,N) and 8 (N,0) match because one false side makes the AND false whatever the other
    // is. Row 3 (1,N) stays unknown and is left out.
    QTest::newRow("false and unknown is false") << "not (a = 1 and b = 1)"
                                                << "2;4;5;6;8";
    QTest::newRow("or") << "a = 1 or b = 1"
                        << "1;2;3;4;7";
    // b = 7 is false or unknown in each row, so a = 1 alone must carry row 3 (1,N). Row 6 (0,N) is
    // false or unknown, which does not match.
    QTest::newRow("true or unknown is true") << "a = 1 or b = 7"
                                             << "1;2;3";
    // Only row 5 (0,0) has both sides false. Rows 6 and 8 have one false and one unknown side, so
    // the OR and its negation are unknown.
    QTest::newRow("false or unknown is unknown") << "not (a = 1 or b = 1)"
                                                 << "5";
    // IS NULL answers true or false, never unknown, so this list and the one for IS NOT NULL
    // together cover all nine rows.
    QTest::newRow("is null") << "a is null"
                             << "7;8;9";
    QTest::newRow("is not null") << "a is not null"
                                 << "1;2;3;4;5;6";
    QTest::newRow("not is null") << "not a is null"
                                 << "1;2;3;4;5;6";
    QTest::newRow("either null") << "a is null or b is null"
                                 << "3;6;7;8;9";
    // Comparing with NULL is unknown even where a is itself NULL, so rows 7 to 9 do not match. The
    // next case shows that negating it brings no row back.
    QTest::newRow("equal to null constant") << "a = null"
                                            << "";
    QTest::newRow("not equal to null constant") << "not a = null"
                                                << "";
    QTest::newRow("null is null") << "null is null"
                                  << "1;2;3;4;5;6;7;8;9";
    // Row 9 (N,N) is left out, since two NULLs do not compare as equal.
    QTest::newRow("column against column") << "a = b"
                                           << "1;5";
    QTest::newRow("column against column, negated") << "not a = b"
                                                    << "2;4";
    // The parentheses matter: AND binds tighter, so without them a = 1 would be enough by itself
    // and row 3 (1,N) would match too.
    QTest::newRow("grouped") << "(a = 1 or a = 0) and b is not null"
                             << "1;2;4;5";
    // Read as (a = 1 and b = 1) or b = 0. Were OR to bind tighter, rows 5 and 8 would drop out,
    // leaving 1;2.
    QTest::newRow("precedence") << "a = 1 and b = 1 or b = 0"
                                << "1;2;5;8";
    QTest::newRow("constants only") << "1 = 1 and a = 0"
                                    << "4;5;6";
    QTest::newRow("false constant condition") << "1 = 2 or a = 0"
                                              << "4;5;6";
}

void TestSqlLogic::threeValuedLogic() {
    QFETCH(QString, where);
    // This local hides the method of the same name, hence this->ids() below.
    QFETCH(QString, ids);
    QCOMPARE(this->ids("t", where), ids);
}

void TestSqlLogic::comparisons_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("ids");
    QTest::newRow("integer against decimal constant") << "i = 2.0"
                                                      << "1";
    QTest::newRow("double against integer constant") << "r = 2"
                                                     << "1";
    QTest::newRow("currency against integer") << "c = 2"
                                              << "1";
    QTest::newRow("currency against decimal") << "c = 2.5"
                                              << "3";
    // Needs all four decimals of the currency: 70001 ten-thousandths against 7.0001.
    QTest::newRow("currency against fine decimal") << "c = 7.0001"
                                                   << "6";
    // Row 6 differs only in the small decimals, 7.0001 against 7.000001, so rounding either side
    // to whole numbers would wrongly add it. Row 5 is NULL on both sides.
    QTest::newRow("currency against double column") << "c = r"
                                                    << "1;2;3;4";
    // Row 6 is 7 < 7.000001; cutting the double down to an integer would lose it. Row 3 is 3
    // against 2.5 and must not match.
    QTest::newRow("integer against double column") << "i < r"
                                                   << "6";
    QTest::newRow("boolean true is -1") << "f = -1"
                                        << "1;3";
    QTest::newRow("boolean false is 0") << "f = 0"
                                        << "2;4;5;6";
    QTest::newRow("boolean below zero") << "f < 0"
                                        << "1;3";
    // True counts as -1 and false as 0: row 1 pairs true with -1 and row 2 false with 0. Row 4
    // pairs false with 1 and fails.
    QTest::newRow("boolean against integer column") << "f = sm"
                                                    << "1;2";
    QTest::newRow("date against number") << "d = 2"
                                         << "1";
    // A date compares as its day number. Row 2 holds -1.5, while row 4 is exactly day 0 and so not
    // below it.
    QTest::newRow("date before 1899") << "d < 0"
                                      << "2";
    QTest::newRow("date against decimal") << "d > 39999.75"
                                          << "3";
    QTest::newRow("numeric against integer") << "n = 2"
                                             << "1";
    QTest::newRow("numeric against decimal") << "n = -1.5"
                                             << "2";
    QTest::newRow("numeric against integer column") << "n > i"
                                                    << "6";
    QTest::newRow("byte") << "by = 255"
                          << "3";
    QTest::newRow("small integer negative") << "sm = -1"
                                            << "1";
    QTest::newRow("single") << "fl = 0.5"
                            << "1";
    QTest::newRow("single against double") << "fl = r"
                                           << "3;4";
    QTest::newRow("minus zero equals zero") << "r = -0.0"
                                            << "4";
    QTest::newRow("text without regard to case") << "s = 'APPLE'"
                                                 << "1;2";
    QTest::newRow("text not equal") << "s <> 'apple'"
                                    << "3;4;5;6";
    // Ä is not sorted beside A: rows 3 and 5 fall after 'B' once case is folded. Row 4 is out
    // because 'B' is a prefix of banana.
    QTest::newRow("text less by folded order") << "s < 'B'"
                                               << "1;2";
    QTest::newRow("text greater by folded order") << "s > 'apple'"
                                                  << "3;4;5;6";
    QTest::newRow("text greater or equal") << "s >= 'APPLE'"
                                           << "1;2;3;4;5;6";
    QTest::newRow("latin letters fold") << "s = 'äpfel'"
                                        << "3;5";
    QTest::newRow("cyrillic letters fold") << "s = 'привет'"
                                           << "6";
    QTest::newRow("text prefix is less") << "s < 'Apples'"
                                         << "1;2";
    QTest::newRow("bytes against bytes") << "bin > bin"
                                         << "";
    // Row 4 matches with empty bytes, while the NULLs of rows 5 and 6 are not equal even to
    // themselves.
    QTest::newRow("bytes equal themselves") << "bin = bin"
                                            << "1;2;3;4";
    // Integer columns against integer constants, on either side, alone and with others.
    QTest::newRow("integer below constant") << "i < 2"
                                            << "2;4";
    // Turning the sides round must turn the operator too: read as i > 2 this would give 3;6.
    QTest::newRow("constant above integer") << "2 > i"
                                            << "2;4";
    QTest::newRow("integer at or above constant") << "i >= 2"
                                                  << "1;3;6";
    QTest::newRow("constant at or below integer") << "2 <= i"
                                                  << "1;3;6";
    // Row 2 fails on by = 0, row 3 on sm = 32767 and row 4 on i = 0. Row 6 passes right on the
    // limit, 7 <= 7.
    QTest::newRow("integers of every width against constants") << "i <> 0 and by <> 0 and sm <= 7"
                                                               << "1;6";
    QTest::newRow("integer against constant, then text") << "i > 0 and s = 'apple'"
                                                         << "1";
    QTest::newRow("text, then integer against constant") << "s = 'apple' and i > 0"
                                                         << "1";
}

void TestSqlLogic::comparisons() {
    QFETCH(QString, where);
    QFETCH(QString, ids);
    QCOMPARE(this->ids("mix", where), ids);
}

// Supplies main() with no GUI application. The .moc include after it is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSqlLogic)
#include "tst_sqllogic.moc"
