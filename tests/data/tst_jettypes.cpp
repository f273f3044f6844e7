// Every column type of a Jet 4.0 table, read and decoded, against the fixture's dump.
#include <QtTest>

#include <memory>

#include "data/errors/DataError.h"
#include "data/jet/JetDatabase.h"
#include "data/values/ProviderType.h"
#include "support/Dump.h"
#include "support/TableRows.h"
#include "support/UnchangedFixtures.h"

using namespace testsupport;

// Opens types.mdb once and holds what the reader returns against the rows and definitions in
// types.json. initTestCase fills db_, which the other slots then share. The two data-driven slots
// hand one column at a time to checkColumn, which scans the table and pairs each row with the
// dump's row by position. The remaining slots pin hand-written values, reading out of order and
// twice, and the derived provider types.
class TestJetTypes : public QObject {
    Q_OBJECT

  private:
    // Declared before db_, so it is destroyed after it, when the database has already been
    // released.
    UnchangedFixtures fixtures_;
    std::unique_ptr<data::values::TableSource> db_;

    // Checks one column's definition and every row's value against the dump.
    void checkColumn(const QString& tableName, const QString& columnName) {
        const DumpTable& t = fixtureDump("types.json").table(tableName);
        // The position in the dump also serves as the position in the definition. The size check
        // below keeps it in range there, and the name check proves that both list their columns in
        // the same order.
        const int index = t.column(columnName);
        const DumpColumn& expected = t.columns[std::size_t(index)];
        const data::values::TableDef* def = db_->findTable(tableName.toStdString());
        QVERIFY(def);
        QCOMPARE(def->columns.size(), t.columns.size());
        const data::values::TableColumn& c = def->columns[std::size_t(index)];
        QCOMPARE(QString::fromStdString(c.name), columnName);
        QCOMPARE(int(c.type), int(expected.type));
        QCOMPARE(c.autoNumber, expected.autoNumber);
        // The dump records the opposite sense, hence the negation.
        QCOMPARE(c.fixedLength, !expected.variableLength);
        if (expected.type == data::values::JetType::Numeric) {
            QCOMPARE(c.precision, expected.precision);
            QCOMPARE(c.scale, expected.scale);
        }

        std::size_t seen = 0;
        db_->scan(*def, [&](data::values::RowView& row) {
            const data::values::Value got = row.value(std::size_t(index));
            // Rows beyond the dump are counted but not compared. With 7 dumped rows and 8 scanned,
            // the eighth is skipped here and the count check after the scan fails with 8 against
            // 7.
            if (seen < t.rows.size()) {
                const data::values::Value& want = t.rows[seen][std::size_t(index)];
                QVERIFY2(got == want, qPrintable(QString("row %1: got %2, want %3")
                                                     .arg(seen)
                                                     .arg(describe(got), describe(want))));
            }
            ++seen;
        });
        QCOMPARE(seen, t.rows.size());
        QCOMPARE(int(seen), t.rowCount);
    }

  private slots:
    void initTestCase() {
        db_ = data::jet::openJetDatabase(fixtures_.path("types.mdb").toStdString(), "");
    }

    void cleanup() { fixtures_.check(); }

    void tablesInCatalogOrder() {
        const std::vector<std::string> names = db_->tableNames();
        QCOMPARE(names.size(), std::size_t(2));
        // Names match whatever their case: the dump's "alltypes" is found as ALLTYPES. The system
        // table is not offered, and a name one letter short finds nothing.
        QVERIFY(db_->findTable("ALLTYPES"));
        QVERIFY(db_->findTable("DupNames"));
        QVERIFY(!db_->findTable("MSysObjects"));
        QVERIFY(!db_->findTable("alltype"));
    }

    void alltypesColumn_data() {
        QTest::addColumn<QString>("column");
        // The rows come from the dump, so a column added to the fixture is tested without a change
        // here.
        for (const DumpColumn& c : fixtureDump("types.json").table("alltypes").columns)
            QTest::newRow(qPrintable(c.name)) << c.name;
    }
    void alltypesColumn() {
        QFETCH(QString, column);
        checkColumn("alltypes", column);
    }

    void dupnamesColumn_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("a") << "a";
        QTest::newRow("A2") << "A2";
        QTest::newRow("b") << "b";
    }
    void dupnamesColumn() {
        QFETCH(QString, column);
        checkColumn("dupnames", column);
    }

    // Values the library's own string forms get wrong come out exactly.
    void hardValues() {
        const data::values::TableDef* def = db_->findTable("alltypes");
        QVERIFY(def);
        const auto rows = readAllRows(*db_, *def);
        QCOMPARE(rows.size(), std::size_t(7));
        // An unknown name gives size_t(-1), which is no usable index, so the names below must
        // exist. Both returns have the same type, as the deduced return type requires.
        auto col = [&](const char* name) {
            for (std::size_t i = 0; i < def->columns.size(); ++i)
                if (def->columns[i].name == name) return i;
            return std::size_t(-1);
        };
        // The reference return type is spelled out because a deduced one would copy the row. An
        // unknown id falls back to the first row, which exists since the size was checked.
        auto rowWithId = [&](int id) -> const std::vector<data::values::Value>& {
            for (const auto& r : rows)
                if (r[col("id")].number() == id) return r;
            return rows.front();
        };
        QCOMPARE(rowWithId(6)[col("d")].real(), -1.7976931348623157E308);
        // The fraction 0.2708333 of a day is 6.5 hours, on a day before the zero date.
        QCOMPARE(rowWithId(5)[col("dt")].real(), -18187.270833333332);
        // The length is given because the first byte is NUL; without it the literal would end
        // there and be empty.
        QCOMPARE(rowWithId(6)[col("bin")].bytes(), std::string("\x00\x25", 2));
        // The last two characters lie above U+FFFF: a surrogate pair each in UTF-16, four bytes
        // each in the UTF-8 expected here.
        QCOMPARE(rowWithId(4)[col("t")].bytes(), std::string("信鸽\U0001F54A\U00020000"));
        QCOMPARE(rowWithId(5)[col("tc")].bytes(), std::string("café crème"));
        QCOMPARE(QString::fromStdString(rowWithId(3)[col("m")].bytes()).size(), 10000);
        QCOMPARE(rowWithId(4)[col("ole")].bytes().size(), std::size_t(5000));
        // Compared as text, since 18 significant digits are more than a double can hold reliably.
        QCOMPARE(rowWithId(3)[col("n18")].bytes(), std::string("-99999999999999.9999"));
        QCOMPARE(rowWithId(1)[col("b")], data::values::Value::boolean(false));
        // Null and empty text are different values: row 1 has the first, row 3 the second.
        QVERIFY(rowWithId(1)[col("t")].isNull());
        QCOMPARE(rowWithId(3)[col("t")], data::values::Value::text(""));
        QCOMPARE(rowWithId(5)[col("ole")], data::values::Value::bytes(""));
        QCOMPARE(rowWithId(7)[col("dt")], data::values::Value::date(0.0));
    }

    // Only the columns asked for are decoded, in any order, and asking twice gives the same.
    void valuesOnDemand() {
        const data::values::TableDef* def = db_->findTable("alltypes");
        QVERIFY(def);
        const auto all = readAllRows(*db_, *def);
        std::size_t r = 0;
        db_->scan(*def, [&](data::values::RowView& row) {
            // The test comes before the decrement, so the unsigned index ends at 0 without
            // wrapping: three columns give 2, 1, 0.
            for (std::size_t c = def->columns.size(); c-- > 0;) {
                QCOMPARE(row.value(c), all[r][c]);
                QCOMPARE(row.value(c), all[r][c]);
            }
            ++r;
        });
        QCOMPARE(r, all.size());
    }

    // The provider types that the connection layer derives from the definitions.
    void providerTypes_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("autoIncrement");
        // The columns id and l share type 3; only the autoIncrement flag tells them apart.
        QTest::newRow("id") << "id" << 3 << true;
        QTest::newRow("b") << "b" << 11 << false;
        QTest::newRow("by") << "by" << 17 << false;
        QTest::newRow("i") << "i" << 2 << false;
        QTest::newRow("l") << "l" << 3 << false;
        QTest::newRow("cur") << "cur" << 6 << false;
        QTest::newRow("f") << "f" << 4 << false;
        QTest::newRow("d") << "d" << 5 << false;
        QTest::newRow("dt") << "dt" << 7 << false;
        QTest::newRow("bin") << "bin" << 204 << false;
        QTest::newRow("t") << "t" << 202 << false;
        QTest::newRow("m") << "m" << 203 << false;
        QTest::newRow("ole") << "ole" << 205 << false;
        QTest::newRow("g") << "g" << 72 << false;
        QTest::newRow("n18") << "n18" << 131 << false;
    }
    void providerTypes() {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(bool, autoIncrement);
        const data::values::TableDef* def = db_->findTable("alltypes");
        QVERIFY(def);
        for (const data::values::TableColumn& c : def->columns) {
            if (QString::fromStdString(c.name) != column) continue;
            const data::values::ProviderColumn p = data::values::providerColumnOf(c);
            QCOMPARE(p.type, type);
            QCOMPARE(p.autoIncrement, autoIncrement);
            // Leaving here is the passing end. Running out of columns means that the name was not
            // found, which must fail rather than pass unchecked.
            return;
        }
        QFAIL("column missing");
    }
};

QTEST_GUILESS_MAIN(TestJetTypes)
#include "tst_jettypes.moc"
