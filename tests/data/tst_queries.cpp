// The six export queries run on club.mdb, checked against the lists the query oracle works out
// from the fixture's dump: filters, ordering, the join, column names and data types, and a
// database file that no query changes.
#include <QtTest>

#include <algorithm>

#include "resultset/Cp936.h"
#include "data/errors/DataError.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/ExportKinds.h"
#include "data/connection/ExportQueries.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "data/values/TextForms.h"
#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/QueryOracle.h"
#include "support/UnchangedFixtures.h"

using namespace data;
using data::errors::DataError;
using namespace data::connection;
using namespace resultset;
using namespace data::values;
using testsupport::DumpColumn;
using testsupport::DumpTable;
using testsupport::expectedList;
using testsupport::OracleColumn;
using testsupport::OracleList;

namespace {

// Runs the export queries on a copy of club.mdb under a temporary Wine prefix and compares names,
// types and values with lists derived from club.json. initTestCase sets up the prefix and the
// shared connection_, which a query opens when it needs it. queries() checks the results, with
// dataTypeFor and sameValue turning the dump's types and values into what a result set should
// give. The other slots cover the state of query and connection: reopening, rejected arguments,
// failures, bookmarks and suspended controls. cleanup checks the copied file after each test.
const DumpTable& dumpTable(const QString& name) {
    return testsupport::fixtureDump("club.json").table(name);
}

// The data type a column of the dump has in a result set.
DataType dataTypeFor(const DumpColumn& column) {
    switch (column.type) {
        case JetType::Long:
            // Both are Long in the file; the autoNumber flag decides between the two result types.
            return column.autoNumber ? DataType::AutoInc : DataType::Integer;
        case JetType::Int:
            return DataType::SmallInt;
        case JetType::Byte:
            return DataType::Word;
        case JetType::Text:
            return DataType::WideString;
        case JetType::Memo:
            return DataType::Memo;
        case JetType::Double:
            return DataType::Float;
        case JetType::DateTime:
            return DataType::DateTime;
        case JetType::Boolean:
            return DataType::Boolean;
        default:
            // Ends the program, so no value is returned. A query that uses another column type
            // needs a case here first.
            qFatal("unexpected type %s", qPrintable(column.typeName));
    }
}

// Compares the query's current row, column `c`, with the dump's value for a column of `type`.
bool sameValue(const TADOQuery& q, int c, JetType type, const Value& v, QString& why) {
    // Every branch fills why, also when the values agree, because the caller puts it into a
    // message that may be built either way.
    const std::string text = q.valueAsText(c);
    const bool isText = type == JetType::Text || type == JetType::Memo;
    if (v.isNull()) {
        why = "expected NULL, got '" + QString::fromStdString(fromCp936(text)) + "'";
        // A null reads as empty text and as 0. The numeric reading is not asked for on text
        // columns.
        return text.empty() && (isText || q.valueAsDouble(c) == 0);
    }
    if (isText) {
        why = "expected '" + testsupport::dumpText(v) + "', got '" +
              QString::fromStdString(fromCp936(text)) + "'";
        // Result texts are in code page 936 while the dump holds UTF-8, so the expected text is
        // converted before comparing, and the actual one is converted back only for the message.
        return text == toCp936(v.bytes());
    }
    if (type == JetType::Boolean) {
        why = "boolean text " + QString::fromStdString(text);
        return text == booleanText(v.number() != 0);
    }
    if (type == JetType::DateTime || type == JetType::Double) {
        why = (type == JetType::Double ? "double " : "date ") +
              QString::number(q.valueAsDouble(c), 'g', 17);
        // A null also reads as 0, so the text must be non-empty to prove that a 0 was really
        // stored. The message uses 17 digits, enough to tell any two doubles apart.
        return !text.empty() && q.valueAsDouble(c) == v.real();
    }
    why = "integer " + QString::number(q.valueAsInteger(c));
    return !text.empty() && q.valueAsInteger(c) == v.number();
}

}  // namespace

class TestQueries : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void queries_data();
    void queries();
    void queryOpensTheConnection();
    void switchingKinds();
    void outOfRangeLeavesTheText();
    void failingQuery();
    void bookmarks();
    void suspensionsOutliveAResult();
    void databaseFileUnchanged();

  private:
    // Declared before connection_, so the folder is removed only after the connection has been
    // destroyed.
    QTemporaryDir prefix_;
    testsupport::UnchangedFixtures fixtures_;
    QByteArray oldPrefix_;
    bool hadPrefix_ = false;
    TADOConnection connection_;
    // The capitals differ from the built-in path's rova.mdb, so on a case-sensitive file system an
    // open also depends on the case-blind lookup.
    QString dataDir() const { return prefix_.path() + "/drive_c/Program Files/zelt/DATA"; }
    QString databasePath() const { return dataDir() + "/Rova.mdb"; }
};

void TestQueries::initTestCase() {
    QVERIFY(prefix_.isValid());
    QVERIFY(QDir().mkpath(dataDir()));
    // Writable by the process, so that a write would succeed and show.
    QVERIFY(fixtures_.copy("club.mdb", databasePath()));
    QVERIFY(QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner));
    hadPrefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
    oldPrefix_ = qgetenv("WINEPREFIX");
    // The connection string holds only the Windows path, so the prefix must be set before the
    // first open.
    qputenv("WINEPREFIX", prefix_.path().toLocal8Bit());
    connection_.setConnectionString(buildConnectionString(testsupport::kClubPassword));
}

void TestQueries::cleanupTestCase() {
    connection_.close();
    // An unset variable is restored as unset, not as empty.
    if (hadPrefix_)
        qputenv("WINEPREFIX", oldPrefix_);
    else
        qunsetenv("WINEPREFIX");
}

void TestQueries::cleanup() { fixtures_.check(); }

void TestQueries::queries_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("rows");
    QTest::newRow("training results") << 0 << 0 << 0 << 12;
    QTest::newRow("race results, race 0") << 1 << 0 << 0 << 2;
    QTest::newRow("race results, race 1") << 1 << 1 << 0 << 20;
    QTest::newRow("race results, race 2") << 1 << 2 << 0 << 8;
    QTest::newRow("race results, race 7") << 1 << 7 << 0 << 0;
    QTest::newRow("race results, race 10000") << 1 << 10000 << 0 << 1;
    QTest::newRow("hand-in, race 0") << 2 << 0 << 0 << 2;
    QTest::newRow("hand-in, race 1") << 2 << 1 << 0 << 25;
    QTest::newRow("hand-in, race 7") << 2 << 7 << 0 << 0;
    QTest::newRow("hand-in, race 10000") << 2 << 10000 << 0 << 1;
    // Batches count from 0 in the code and from 1 in these names, so "batch 1" passes 0.
    QTest::newRow("register, batch 1") << 3 << 0 << 0 << 27;
    QTest::newRow("register, batch 2") << 3 << 0 << 1 << 5;
    QTest::newRow("register, batch 3") << 3 << 0 << 2 << 0;
    QTest::newRow("owners") << 4 << 0 << 0 << 13;
    QTest::newRow("series results") << 5 << 0 << 0 << 10;
}

void TestQueries::queries() {
    QFETCH(int, kind);
    QFETCH(int, race);
    QFETCH(int, batch);
    QFETCH(int, rows);
    const OracleList expected = expectedList(kind, race, batch);
    QCOMPARE(expected.rows.size(), rows);  // the worked-out result matches the fixture's notes

    TADOQuery q(connection_);
    SelectQuery(q, kind, race, batch);
    q.open();
    QVERIFY(q.active());
    QCOMPARE(q.recordCount(), rows);
    QCOMPARE(q.columnCount(), int(expected.columns.size()));
    // Filled in the pass over the columns and used again for each row's values below.
    QList<JetType> types;
    for (int c = 0; c < q.columnCount(); ++c) {
        const OracleColumn& s = expected.columns[c];
        QCOMPARE(QByteArray::fromStdString(q.columnName(c)),
                 QByteArray::fromStdString(toCp936(s.alias.toStdString())));
        // The oracle names the source table for each column, since a join draws on more than one.
        const DumpTable& t = dumpTable(s.table);
        const DumpColumn& column = t.columns[std::size_t(t.column(s.column))];
        types << column.type;
        QCOMPARE(q.columnType(c), dataTypeFor(column));
    }
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        // An extra row would index past the end of the expected list.
        QVERIFY(row < rows);
        for (int c = 0; c < q.columnCount(); ++c) {
            QString why;
            QVERIFY2(
                sameValue(q, c, types[c], expected.rows[row][c], why),
                qPrintable(
                    QString("row %1 column %2: %3").arg(row).arg(expected.columns[c].alias, why)));
        }
    }
    QCOMPARE(row, rows);
    q.close();
    // Closing a query leaves its connection open for the next one.
    QVERIFY(connection_.connected());
}

void TestQueries::queryOpensTheConnection() {
    // A connection of its own, because the shared one may already be open from an earlier test.
    TADOConnection connection;
    connection.setConnectionString(buildConnectionString(testsupport::kClubPassword));
    TADOQuery q(connection);
    // A query that was never opened counts as empty and at its end, but reading a value from a
    // closed one throws, as checked below.
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    SelectQuery(q, 4, 0, 0);
    q.open();
    QVERIFY(connection.connected());
    QCOMPARE(q.recordCount(), 13);
    q.close();
    QVERIFY(!q.active());
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(q.columnCount(), 0);
    QVERIFY(connection.connected());
    q.close();  // closing a closed query is harmless
    QVERIFY_THROWS_EXCEPTION(DataError, q.valueAsText(0));

    TADOConnection wrong;
    // A wrong password must leave both the query inactive and the connection closed.
    wrong.setConnectionString(buildConnectionString("nope"));
    TADOQuery failing(wrong);
    SelectQuery(failing, 4, 0, 0);
    QVERIFY_THROWS_EXCEPTION(DataError, failing.open());
    QVERIFY(!failing.active());
    QVERIFY(!wrong.connected());
}

void TestQueries::switchingKinds() {
    TADOQuery q(connection_);
    SelectQuery(q, 1, 1, 0);
    q.open();
    QCOMPARE(q.recordCount(), 20);
    q.close();
    // Race 1 is passed, yet the count is 13 as with race 0: this kind does not depend on the race.
    SelectQuery(q, 4, 1, 0);
    QCOMPARE(q.commandText(), *exportQueryText(4, 1, 0));
    q.open();
    QCOMPARE(q.recordCount(), 13);
    QCOMPARE(q.columnCount(), 7);
    QCOMPARE(QByteArray::fromStdString(q.columnName(6)),
             QByteArray::fromStdString(toCp936("备注")));
    // A new text while open closes the old result first.
    SelectQuery(q, 5, 0, 0);
    QVERIFY(!q.active());
    q.open();
    QCOMPARE(q.columnCount(), 16);
    QCOMPARE(q.recordCount(), 10);
}

void TestQueries::outOfRangeLeavesTheText() {
    TADOQuery q(connection_);
    SelectQuery(q, 2, 7, 0);
    const std::string before = q.commandText();
    QCOMPARE(before, *exportQueryText(2, 7, 0));
    SelectQuery(q, static_cast<int>(exportKinds().size()), 1, 0);  // one past the last kind
    SelectQuery(q, -1, 1, 0);
    // Batches 0 to 2 are accepted, so 3 and -1 lie just outside on either side.
    SelectQuery(q, 3, 1, 3);
    SelectQuery(q, 3, 1, -1);
    QCOMPARE(q.commandText(), before);
    q.open();
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    // A result without rows still describes its columns.
    QCOMPARE(q.columnCount(), 16);
}

void TestQueries::failingQuery() {
    TADOQuery q(connection_);
    q.setCommandText("select x from nowhere");
    QVERIFY_THROWS_EXCEPTION(DataError, q.open());
    QVERIFY(!q.active());
    QVERIFY(connection_.connected());
    // The same query object and connection must work again after the failure.
    SelectQuery(q, 4, 0, 0);
    q.open();
    QCOMPARE(q.recordCount(), 13);
}

void TestQueries::bookmarks() {
    TADOQuery q(connection_);
    SelectQuery(q, 4, 0, 0);
    q.open();
    const OracleList e = expectedList(4, 0, 0);
    q.next();
    q.next();
    // Two steps from the first row lead to the third, which is e.rows[2] in the check below.
    const Bookmark third = q.bookmark();
    QVERIFY(q.bookmarkValid(third));
    QVERIFY(!q.bookmarkValid(Bookmark()));
    while (!q.eof()) q.next();
    // Past the last row there is no current row to mark.
    QVERIFY(!q.bookmark().has_value());
    q.gotoBookmark(third);
    QCOMPARE(q.valueAsInteger(0), e.rows[2][0].number());
    q.close();
    // A bookmark belongs to one result: it is void after the close, and also in the next result,
    // as the last check shows.
    QVERIFY(!q.bookmarkValid(third));
    QVERIFY_THROWS_EXCEPTION(DataError, q.gotoBookmark(third));
    // A result without rows has no bookmark to give.
    SelectQuery(q, 3, 0, 2);
    q.open();
    QVERIFY(!q.bookmark().has_value());
    QVERIFY(!q.bookmarkValid(third));
}

void TestQueries::suspensionsOutliveAResult() {
    TADOQuery q(connection_);
    SelectQuery(q, 4, 0, 0);
    q.disableControls();
    // Suspensions are counted: two here, one left after the first enableControls, and that one
    // survives the close.
    q.disableControls();
    q.open();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    q.close();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    QVERIFY(!q.controlsDisabled());
    // The count must not drop below zero. At -1, the next disableControls would only bring it back
    // to 0 and the controls would stay enabled.
    q.enableControls();  // no suspension outstanding: nothing happens
    q.disableControls();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    QVERIFY(!q.controlsDisabled());
}

void TestQueries::databaseFileUnchanged() {
    TADOQuery q(connection_);
    for (const ExportKind& kind : exportKinds()) {
        for (int batch = 0; batch < kBatchCount; ++batch) {
            // Race 1 has rows for both kinds that take a race, 20 and 25 in queries_data, so there
            // is something to read.
            SelectQuery(q, kind.index, 1, batch);
            q.open();
            for (q.first(); !q.eof(); q.next())
                for (int c = 0; c < q.columnCount(); ++c) q.valueAsText(c);
            q.close();
        }
    }
    // Closing and reopening before the check brings any write made at either moment into it.
    connection_.close();
    connection_.open();

    QVERIFY(fixtures_.check());
    // The database must be the only entry, hidden ones included. A lock file left beside it, as
    // the Jet engine creates, would show here.
    QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Rova.mdb"});
}

QTEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
