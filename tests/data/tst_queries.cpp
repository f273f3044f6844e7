// The six export queries run on club.mdb, checked against results worked out here from the
// fixture's dump: filters, ordering, the join, column names and data types, and a database
// file that no query changes.
#include <QtTest>

#include <algorithm>

#include "resultset/Cp936.h"
#include "data/errors/DataError.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/ExportQueries.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "data/values/TextForms.h"
#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/UnchangedFixtures.h"

using namespace data;
using data::errors::DataError;
using namespace data::connection;
using namespace resultset;
using namespace data::values;
using testsupport::DumpColumn;
using testsupport::DumpTable;

namespace {

using Row = std::vector<Value>;

// A selected column: its alias and where its values come from.
struct Selected {
    QString alias;
    QString table;
    QString column;
};

// What a query should give: the columns and the rows (each row a value per column).
struct Expected {
    QList<Selected> columns;
    QList<QList<Value>> rows;
};

const DumpTable& dumpTable(const QString& name) {
    return testsupport::fixtureDump("club.json").table(name);
}

QList<Selected> parseColumns(const QString& table, const QString& list) {
    QList<Selected> out;
    for (const QString& item : list.split(',')) {
        const QStringList parts = item.split('=');
        const QString source = parts[1];
        if (source.contains('.'))
            out << Selected{parts[0], source.section('.', 0, 0), source.section('.', 1)};
        else
            out << Selected{parts[0], table, source};
    }
    return out;
}

QList<Value> pick(const QList<Selected>& columns, const QHash<QString, const Row*>& rowOf) {
    QList<Value> out;
    for (const Selected& s : columns)
        out << rowOf[s.table]->at(std::size_t(dumpTable(s.table).column(s.column)));
    return out;
}

bool isNullOrZero(const Value& v) { return v.isNull() || v.number() == 0; }

// Rows of `table` that `keep` accepts, stably ordered by `orderBy` (NULL first) when given.
Expected selectFrom(const QString& table, const QString& columns,
                    const std::function<bool(const DumpTable&, const Row&)>& keep,
                    const QString& orderBy = QString()) {
    const DumpTable& t = dumpTable(table);
    QList<const Row*> rows;
    for (const Row& r : t.rows)
        if (keep(t, r)) rows << &r;
    if (!orderBy.isEmpty()) {
        const std::size_t k = std::size_t(t.column(orderBy));
        std::stable_sort(rows.begin(), rows.end(), [k](const Row* a, const Row* b) {
            if ((*a)[k].isNull()) return !(*b)[k].isNull();
            return !(*b)[k].isNull() && (*a)[k].number() < (*b)[k].number();
        });
    }
    Expected e;
    e.columns = parseColumns(table, columns);
    for (const Row* r : rows) e.rows << pick(e.columns, {{table, r}});
    return e;
}

// The value of column `name` in row `r` of `t`.
const Value& at(const DumpTable& t, const Row& r, const char* name) {
    return r[std::size_t(t.column(QLatin1String(name)))];
}

const char* const kRaceColumns =
    "名次=mc,姓名=name,所属地区=area,足环号码=foot,羽色=color,归巢时间=arrive,毫秒=ms,分速=speed,"
    "电子环号=ring,插组1=c1,插组2=c2,插组3=c3,插组4=c4,插组5=c5,插组6=c6,插组7=c7,插组8=c8,"
    "参赛卡号=pnumber";
const char* const kHandInColumns =
    "姓名=name,所属地区=area,足环号码=foot,羽色=color,电子足环=ring,鸽主编号=hostid,"
    "参赛卡号=pnumber,插组1=c1,插组2=c2,插组3=c3,插组4=c4,插组5=c5,插组6=c6,插组7=c7,插组8=c8,"
    "交鸽时间=htime";

Expected expectedFor(int kind, int race, int batch) {
    switch (kind) {
        case 0:
            return selectFrom(
                "xldj",
                "名次=MC,所属地区=area,鸽主姓名=name,足环号码=foot,羽色=color,归巢时间=arrive,"
                "分速=speed,电子环号=ring,参赛卡号=pnumber",
                [](const DumpTable& t, const Row& r) {
                    const Value& arrive = at(t, r, "arrive");
                    return !arrive.isNull() && testsupport::dumpText(arrive).toLower() != "no" &&
                           !isNullOrZero(at(t, r, "mc"));
                },
                "mc");
        case 1:
            return selectFrom(
                "handp", kRaceColumns,
                [race](const DumpTable& t, const Row& r) {
                    return at(t, r, "rid").number() == race && !isNullOrZero(at(t, r, "mc"));
                },
                "mc");
        case 2:
            return selectFrom("handp", kHandInColumns, [race](const DumpTable& t, const Row& r) {
                return at(t, r, "rid").number() == race;
            });
        case 3: {
            const QString pigeon = QStringList{"pigeon", "pigeon2", "pigeon3"}[batch];
            Expected e;
            e.columns = parseColumns(
                pigeon,
                "姓名=host.name,所属地区=host.area,足环号码=foot,羽色=color,电子足环=ring,"
                "鸽主编号=hostid,参赛卡号=pnumber,交鸽时间=htime,备注=remark,插组1=c1,插组2=c2,"
                "插组3=c3,插组4=c4,插组5=c5,插组6=c6,插组7=c7,插组8=c8");
            const DumpTable &p = dumpTable(pigeon), &h = dumpTable("host");
            for (const Row& pr : p.rows)
                for (const Row& hr : h.rows) {
                    const Value& key = at(p, pr, "hostid");
                    if (!key.isNull() && key == at(h, hr, "hostid"))
                        e.rows << pick(e.columns, {{pigeon, &pr}, {"host", &hr}});
                }
            return e;
        }
        case 4:
            return selectFrom(
                "host",
                "鸽主编号=hostid,所属地区=area,鸽主姓名=name,家庭住址=address,联系电话=tel,"
                "邮政编码=pcode,备注=remark",
                [](const DumpTable&, const Row&) { return true; });
        default:
            return selectFrom(
                "gsresult",
                "名次=mc,会员姓名=name,足环号码=foot,名次1=mc1,分速1=speed1,名次2=mc2,分速2=speed2,"
                "名次3=mc3,分速3=speed3,名次4=mc4,分速4=speed4,名次5=mc5,分速5=speed5,名次6=mc6,"
                "分速6=speed6,累计分速=speed",
                [](const DumpTable&, const Row&) { return true; }, "mc");
    }
}

// The data type a column of the dump has in a result set.
DataType dataTypeFor(const DumpColumn& column) {
    switch (column.type) {
        case JetType::Long:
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
            qFatal("unexpected type %s", qPrintable(column.typeName));
    }
}

// Compares the query's current row, column `c`, with the dump's value for a column of `type`.
bool sameValue(const TADOQuery& q, int c, JetType type, const Value& v, QString& why) {
    const std::string text = q.valueAsText(c);
    const bool isText = type == JetType::Text || type == JetType::Memo;
    if (v.isNull()) {
        why = "expected NULL, got '" + QString::fromStdString(fromCp936(text)) + "'";
        return text.empty() && (isText || q.valueAsDouble(c) == 0);
    }
    if (isText) {
        why = "expected '" + testsupport::dumpText(v) + "', got '" +
              QString::fromStdString(fromCp936(text)) + "'";
        return text == toCp936(v.bytes());
    }
    if (type == JetType::Boolean) {
        why = "boolean text " + QString::fromStdString(text);
        return text == booleanText(v.number() != 0);
    }
    if (type == JetType::DateTime || type == JetType::Double) {
        why = (type == JetType::Double ? "double " : "date ") +
              QString::number(q.valueAsDouble(c), 'g', 17);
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
    QTemporaryDir prefix_;
    testsupport::UnchangedFixtures fixtures_;
    QByteArray oldPrefix_;
    bool hadPrefix_ = false;
    TADOConnection connection_;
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
    qputenv("WINEPREFIX", prefix_.path().toLocal8Bit());
    connection_.setConnectionString(buildConnectionString(testsupport::kClubPassword));
}

void TestQueries::cleanupTestCase() {
    connection_.close();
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
    const Expected expected = expectedFor(kind, race, batch);
    QCOMPARE(expected.rows.size(), rows);  // the worked-out result matches the fixture's notes

    TADOQuery q(connection_);
    SelectQuery(q, kind, race, batch);
    q.open();
    QVERIFY(q.active());
    QCOMPARE(q.recordCount(), rows);
    QCOMPARE(q.columnCount(), int(expected.columns.size()));
    QList<JetType> types;
    for (int c = 0; c < q.columnCount(); ++c) {
        const Selected& s = expected.columns[c];
        QCOMPARE(QByteArray::fromStdString(q.columnName(c)),
                 QByteArray::fromStdString(toCp936(s.alias.toStdString())));
        const DumpTable& t = dumpTable(s.table);
        const DumpColumn& column = t.columns[std::size_t(t.column(s.column))];
        types << column.type;
        QCOMPARE(q.columnType(c), dataTypeFor(column));
    }
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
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
    QVERIFY(connection_.connected());
}

void TestQueries::queryOpensTheConnection() {
    TADOConnection connection;
    connection.setConnectionString(buildConnectionString(testsupport::kClubPassword));
    TADOQuery q(connection);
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
    SelectQuery(q, 6, 1, 0);
    SelectQuery(q, -1, 1, 0);
    SelectQuery(q, 3, 1, 3);
    SelectQuery(q, 3, 1, -1);
    QCOMPARE(q.commandText(), before);
    q.open();
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    QCOMPARE(q.columnCount(), 16);
}

void TestQueries::failingQuery() {
    TADOQuery q(connection_);
    q.setCommandText("select x from nowhere");
    QVERIFY_THROWS_EXCEPTION(DataError, q.open());
    QVERIFY(!q.active());
    QVERIFY(connection_.connected());
    SelectQuery(q, 4, 0, 0);
    q.open();
    QCOMPARE(q.recordCount(), 13);
}

void TestQueries::bookmarks() {
    TADOQuery q(connection_);
    SelectQuery(q, 4, 0, 0);
    q.open();
    const Expected e = expectedFor(4, 0, 0);
    q.next();
    q.next();
    const Bookmark third = q.bookmark();
    QVERIFY(q.bookmarkValid(third));
    QVERIFY(!q.bookmarkValid(Bookmark()));
    while (!q.eof()) q.next();
    QVERIFY(!q.bookmark().has_value());
    q.gotoBookmark(third);
    QCOMPARE(q.valueAsInteger(0), e.rows[2][0].number());
    q.close();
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
    q.disableControls();
    q.open();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    q.close();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    QVERIFY(!q.controlsDisabled());
    q.enableControls();  // no suspension outstanding: nothing happens
    q.disableControls();
    QVERIFY(q.controlsDisabled());
    q.enableControls();
    QVERIFY(!q.controlsDisabled());
}

void TestQueries::databaseFileUnchanged() {
    TADOQuery q(connection_);
    for (int kind = 0; kind < 6; ++kind) {
        for (int batch = 0; batch < 3; ++batch) {
            SelectQuery(q, kind, 1, batch);
            q.open();
            for (q.first(); !q.eof(); q.next())
                for (int c = 0; c < q.columnCount(); ++c) q.valueAsText(c);
            q.close();
        }
    }
    connection_.close();
    connection_.open();

    QVERIFY(fixtures_.check());
    QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Rova.mdb"});
}

QTEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
