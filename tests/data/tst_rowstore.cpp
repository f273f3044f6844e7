// The compact row store of query results and the result set over it: every kind of value comes
// back as it went in (strings of every length, NULL apart from the empty text), rows reordered
// and columns kept as asked, and the text forms the export reads unchanged.
#include <QtTest>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/errors/DataError.h"
#include "data/values/MemoryResultSet.h"
#include "data/values/RowStore.h"

using namespace data::values;
using resultset::DataType;

// Checks RowStore, which holds the cells of a query result, and MemoryResultSet, which reads such
// a store row by row. The store tests fill it cell by cell, by whole rows or through a callback
// that writes in place, then read the cells back, in some cases after reordering rows or keeping
// some of the columns. The result set tests move a filled store in and step through it with
// next(), from the first row until past the last. The metatype declaration lets test tables hold a
// Value.
Q_DECLARE_METATYPE(data::values::Value)

namespace {

bool same(const Value& a, const Value& b) { return a == b; }

}  // namespace

class TestRowStore : public QObject {
    Q_OBJECT
  private slots:
    void valuesComeBackAsStored_data();
    void valuesComeBackAsStored();
    void manyRowsOfMixedCellsStayApart();
    void reorderComposesAndKeepColumnsFollowsIt();
    void aColumnWidenedLateKeepsItsEarlierCells_data();
    void aColumnWidenedLateKeepsItsEarlierCells();
    void bytesWrittenInPlaceComeBackAsStored();
    void aStoreWithoutColumnsKeepsItsRowCount();
    void resultSetReadsTheStore();
    void resultSetRefusesAColumnItHasNot_data();
    void resultSetRefusesAColumnItHasNot();
};

void TestRowStore::valuesComeBackAsStored_data() {
    QTest::addColumn<Value>("value");
    // A length byte carries seven bits, so 127 is the last length that fits one byte, and 16384,
    // which is 2 to the 14th, is the first that needs three.
    const std::string bytes127(127, 'x'), bytes128(128, 'y'), bytes16k(16384, 'z');
    // The count is needed: without it the string would end at the zero byte and hold just "a".
    std::string zeros("a\0b", 3);
    QTest::newRow("NULL") << Value();
    QTest::newRow("false") << Value::boolean(false);
    QTest::newRow("true") << Value::boolean(true);
    QTest::newRow("integer min") << Value::integer(std::numeric_limits<std::int64_t>::min());
    QTest::newRow("integer -1") << Value::integer(-1);
    QTest::newRow("currency") << Value::currency(-123456789);
    QTest::newRow("double") << Value::real(-0.1);
    QTest::newRow("negative zero") << Value::real(-0.0);
    QTest::newRow("date") << Value::date(45000.75);
    QTest::newRow("decimal") << Value::decimal("-12.3400");
    QTest::newRow("empty text") << Value::text("");
    QTest::newRow("text") << Value::text("鸽王一号");
    QTest::newRow("text of 127 bytes (one length byte)") << Value::text(bytes127);
    QTest::newRow("text of 128 bytes (two length bytes)") << Value::text(bytes128);
    QTest::newRow("text of 16384 bytes (three length bytes)") << Value::text(bytes16k);
    QTest::newRow("bytes with zeros") << Value::bytes(zeros);
    QTest::newRow("guid") << Value::guid(std::string(16, '\x7f'));
}

void TestRowStore::valuesComeBackAsStored() {
    QFETCH(Value, value);
    // Between two other cells, so that a wrong length shows in a neighbour too.
    RowStore store(3);
    // append() adds one cell to the row being made, and finishRow() closes that row; appendRow()
    // in the later tests takes a whole row at once.
    store.append(Value::text("before"));
    store.append(value);
    store.append(Value::text("after"));
    store.finishRow();
    QCOMPARE(store.size(), std::size_t{1});
    QVERIFY(same(store.value(0, 1), value));
    QVERIFY(store.kind(0, 1) == value.kind());
    QVERIFY(same(store.value(0, 0), Value::text("before")));
    QVERIFY(same(store.value(0, 2), Value::text("after")));
}

void TestRowStore::manyRowsOfMixedCellsStayApart() {
    RowStore store(3);
    std::vector<std::vector<Value>> rows;
    for (int r = 0; r < 5000; ++r) {
        // Text lengths run from 0 to 199 and so cross the step from one length byte to two. Row
        // 200 gets an empty text while row 201 gets NULL, and the two must stay apart.
        rows.push_back({Value::integer(r),
                        r % 3 == 0
                            ? Value()
                            : Value::text(std::string(std::size_t(r % 200), char('a' + r % 26))),
                        Value::real(r / 3.0)});
        store.appendRow(rows.back());
    }
    // Comes before the reads, so that a cell lost in giving up spare room would show.
    store.shrinkToFit();
    QCOMPARE(store.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            QVERIFY2(same(store[r][c], rows[r][c]), qPrintable(QString::number(r)));
    // The bound is 135000 bytes, and the characters of the texts alone come to about 330000.
    QVERIFY(store.heldBytes() >= 5000 * 3 * 9);
}

void TestRowStore::reorderComposesAndKeepColumnsFollowsIt() {
    RowStore store(3);
    for (int r = 0; r < 4; ++r)
        store.appendRow({Value::integer(r), Value::text("t" + std::to_string(r)), Value::real(r)});
    store.reorder({3, 1, 0, 2});  // rows 3 1 0 2
    // A list names, for each new position, the row that goes there, counted in the current order.
    // The first entry here is 1 and picks the second of 3 1 0 2, which is row 1.
    store.reorder({1, 0, 3, 2});  // of those: 1 3 2 0
    const int expected[] = {1, 3, 2, 0};
    for (std::size_t r = 0; r < 4; ++r) {
        QCOMPARE(store.number(r, 0), std::int64_t{expected[r]});
        QCOMPARE(store.bytes(r, 1), "t" + std::to_string(expected[r]));
    }
    // The list both selects and orders: old column 1 becomes column 0, old column 0 becomes column
    // 1, and the third is gone. The row order must stay.
    store.keepColumns({1, 0});
    QCOMPARE(store.width(), std::size_t{2});
    QCOMPARE(store.size(), std::size_t{4});
    for (std::size_t r = 0; r < 4; ++r) {
        QCOMPARE(store.bytes(r, 0), "t" + std::to_string(expected[r]));
        QCOMPARE(store.number(r, 1), std::int64_t{expected[r]});
    }
    std::vector<Value> row;
    for (const Value& v : store[0]) row.push_back(v);
    QCOMPARE(row.size(), std::size_t{2});
    QVERIFY(same(row[0], Value::text("t1")));
}

void TestRowStore::aColumnWidenedLateKeepsItsEarlierCells_data() {
    QTest::addColumn<Value>("late");
    QTest::newRow("integer past 32 bits")
        << Value::integer(std::numeric_limits<std::int64_t>::max());
    // One below the smallest 32-bit integer, -2147483648.
    QTest::newRow("integer just under 32 bits") << Value::integer(-2147483649LL);
    QTest::newRow("currency past 32 bits") << Value::currency(50000000000LL);
    QTest::newRow("double") << Value::real(-0.1);
    QTest::newRow("date") << Value::date(45000.75);
}

void TestRowStore::aColumnWidenedLateKeepsItsEarlierCells() {
    QFETCH(Value, late);
    // Column 1 holds small numbers (negative ones too), NULLs and texts until the last row,
    // in the middle of whose making it gets a value that needs more room.
    const auto early = [](int r) {
        // Rows 0 to 4 give NULL, "t1", -2, 3 and -4, and then the pattern repeats with larger
        // numbers.
        if (r % 5 == 0) return Value();
        if (r % 5 == 1) return Value::text("t" + std::to_string(r));
        return Value::integer(r % 2 == 0 ? -r : r);
    };
    RowStore store(3);
    std::vector<std::vector<Value>> rows;
    for (int r = 0; r < 300; ++r)
        rows.push_back(
            {Value::integer(r), early(r), Value::text(std::string(std::size_t(r % 7), 'x'))});
    // The last cell comes after the one that needs more room, and holds the largest 32-bit
    // integer, which must still read back exactly.
    rows.push_back({Value::integer(-1), late, Value::integer(2147483647)});
    for (const auto& row : rows) store.appendRow(row);
    std::vector<std::uint32_t> reversed(rows.size());
    // With 301 rows, position 0 gets row 300, so the row with the late value comes first.
    for (std::size_t r = 0; r < rows.size(); ++r)
        reversed[r] = static_cast<std::uint32_t>(rows.size() - 1 - r);
    store.reorder(reversed);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            QVERIFY2(same(store.value(r, c), rows[reversed[r]][c]), qPrintable(QString::number(r)));
    // Keeping columns keeps the wide one wide and the narrow ones as they were.
    store.keepColumns({1, 0});
    // The kept columns changed places, so column 0 is now compared with the old column 1.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QVERIFY(same(store.value(r, 0), rows[reversed[r]][1]));
        QVERIFY(same(store.value(r, 1), rows[reversed[r]][0]));
    }
}

void TestRowStore::bytesWrittenInPlaceComeBackAsStored() {
    // Lengths around those whose length takes one, two and three bytes, each written into room
    // larger than it needs; a write that fails adds nothing.
    const std::size_t lengths[] = {0, 1, 127, 128, 16383, 16384};
    RowStore store(2);
    for (const std::size_t n : lengths) {
        const std::string text(n, char('a' + n % 26));
        // The callback gets the start of the room and returns the end of what it wrote. That is
        // five bytes short of the room asked for, so the length must come from the returned
        // pointer.
        QVERIFY(store.appendBytesWith(Value::Kind::Text, n + 5, [&](char* to) {
            std::memcpy(to, text.data(), n);
            return to + n;
        }));
        // Returning null reports failure. Had this left a cell behind, the integer below would
        // land in a third cell and column 1 would read wrong.
        QVERIFY(
            !store.appendBytesWith(Value::Kind::Bytes, 8, [](char*) -> char* { return nullptr; }));
        store.append(Value::integer(static_cast<std::int64_t>(n)));
        store.finishRow();
    }
    QCOMPARE(store.size(), std::size(lengths));
    for (std::size_t r = 0; r < store.size(); ++r) {
        const std::size_t n = lengths[r];
        QVERIFY(same(store.value(r, 0), Value::text(std::string(n, char('a' + n % 26)))));
        QCOMPARE(store.number(r, 1), static_cast<std::int64_t>(n));
    }
}

void TestRowStore::aStoreWithoutColumnsKeepsItsRowCount() {
    RowStore store(2);
    store.appendRow({Value::integer(1), Value::integer(2)});
    store.appendRow({Value::integer(3)});  // a short row gets NULL for what it lacks
    QVERIFY(store.value(1, 1).isNull());
    // With no cells left, the row count cannot be derived from them and must be kept by itself.
    store.keepColumns({});
    QCOMPARE(store.size(), std::size_t{2});
    QCOMPARE(store.width(), std::size_t{0});
}

void TestRowStore::resultSetReadsTheStore() {
    RowStore store(3);
    store.appendRow({Value::text("鸽王"), Value::integer(7), Value::decimal("1.50")});
    store.appendRow({Value(), Value::integer(-2), Value::decimal("0.00")});
    // Columns match the store's cells by position. The set stands on the first row from the start,
    // without a call to next().
    MemoryResultSet rs({{"name", DataType::String}, {"n", DataType::Integer}, {"d", DataType::Bcd}},
                       std::move(store));
    QCOMPARE(rs.rowCount(), std::size_t{2});
    QCOMPARE(rs.valueAsText(0), std::string("\xb8\xeb\xcd\xf5"));  // 鸽王 in code page 936
    QCOMPARE(rs.valueAsInteger(1), 7);
    QCOMPARE(rs.valueAsText(2), std::string("1.50"));
    QCOMPARE(rs.valueAsDouble(2), 1.5);
    rs.next();
    // Read as text, NULL looks the same as an empty string; value() tells them apart.
    QCOMPARE(rs.valueAsText(0), std::string());
    QVERIFY(rs.value(0).isNull());
    QCOMPARE(rs.valueAsText(1), std::string("-2"));
    rs.next();
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(std::exception, rs.valueAsText(0));
}

// A column number outside the result is refused with the result set's own text, whatever is
// read and whether or not a row is current; a good column past the last row says so instead.
void TestRowStore::resultSetRefusesAColumnItHasNot_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("pastTheLastRow");
    QTest::addColumn<QString>("expected");
    // Two columns exist, so -1 and 2 are the nearest numbers outside on either side.
    for (const bool past : {false, true}) {
        const QString where = past ? " past the last row" : " on a row";
        QTest::newRow(qPrintable("column -1" + where)) << -1 << past << "列序号超出范围";
        QTest::newRow(qPrintable("column 2" + where)) << 2 << past << "列序号超出范围";
    }
    QTest::newRow("column 0 past the last row") << 0 << true << "没有当前记录";
}

void TestRowStore::resultSetRefusesAColumnItHasNot() {
    QFETCH(int, column);
    QFETCH(bool, pastTheLastRow);
    QFETCH(QString, expected);
    RowStore store(2);
    store.appendRow({Value::integer(7), Value::text("x")});
    MemoryResultSet rs({{"n", DataType::Integer}, {"s", DataType::String}}, std::move(store));
    // The store has a single row, so one step leaves no current row.
    if (pastTheLastRow) rs.next();
    const std::vector<std::function<void()>> reads = {[&] { rs.valueAsInteger(column); },
                                                      [&] { rs.valueAsDouble(column); },
                                                      [&] { rs.valueAsText(column); }};
    for (const auto& read : reads) {
        // Stays empty when nothing is thrown, which then fails the comparison.
        QString message;
        try {
            read();
        } catch (const data::errors::DataError& e) {
            message = QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            // The prefix keeps any other exception from matching, even one with the same words.
            message = QStringLiteral("not the result set's own error: ") + e.what();
        }
        QCOMPARE(message, expected);
    }
    // A bad column must be refused here as well, on a row or past the last one. Column 0 is left
    // out, since it exists.
    if (column < 0 || column >= rs.columnCount()) {
        QVERIFY_THROWS_EXCEPTION(data::errors::DataError, rs.columnName(column));
        QVERIFY_THROWS_EXCEPTION(data::errors::DataError, rs.columnType(column));
    }
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
