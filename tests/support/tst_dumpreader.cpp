// The reader of the fixtures' JSON dumps: one rule per type, right for every value the format
// allows, and a malformed dump ends the run instead of being half read.
#include <QtTest>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <unistd.h>

#include <cstdint>
#include <limits>

#include "support/Dump.h"
#include "support/FixturePasswords.h"
#include "support/Fixtures.h"
#include "support/TableRows.h"

using data::values::JetType;
using data::values::Value;
using testsupport::DumpColumn;

// Lets a Value travel in a QVariant, which addColumn<Value>() and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(data::values::Value)

namespace {

// The variable that makes this program a child that reads one dump.
const char kChildVariable[] = "RACEEXPORT_DUMP_TO_READ";

// A column of the dump type `type` with the scale `scale`, as the dump describes one.
QJsonObject columnJson(const QString& type, int scale = 0) {
    // Holds each key a column is given in these tests, so that a case can take one away and be
    // malformed in that respect alone, as the one without "scale" does.
    return QJsonObject{
        {"name", "c"},         {"type", type},           {"length", 0},
        {"lengthInUnits", 0},  {"precision", 18},        {"scale", scale},
        {"autonumber", false}, {"variableLength", true}, {"compressedUnicode", false}};
}

// A dump of one table "t" with one column and the rows `rows`.
QByteArray dumpWith(const QJsonObject& column, const QJsonArray& rows, int rowCount = -1) {
    // A negative `rowCount` means the true number of rows; a case passes another number to make
    // the dump contradict itself.
    const QJsonObject table{{"columns", QJsonArray{column}},
                            {"rowCount", rowCount < 0 ? int(rows.size()) : rowCount},
                            {"rows", rows}};
    const QJsonObject root{{"password", QJsonValue::Null}, {"tables", QJsonObject{{"t", table}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// One cell `cell` in a column of `type`. The row is wrapped in a QJsonValue: clang reads
// QJsonArray{QJsonArray{x}} as a copy of the inner array, not as an array that holds it.
QByteArray dumpWithCell(const QString& type, const QJsonValue& cell, int scale = 0) {
    return dumpWith(columnJson(type, scale), QJsonArray{QJsonValue(QJsonArray{cell})});
}

// The same column as columnJson() describes, but already parsed, so that dumpValue() can be called
// without a dump around it.
DumpColumn column(const QString& type, int scale = 0) {
    DumpColumn c;
    c.name = QStringLiteral("c");
    c.typeName = type;
    c.type = testsupport::dumpType(type);
    c.scale = scale;
    return c;
}

QJsonValue json(const char* text) {
    // The text is wrapped in an array because a bare value such as 12.5 is not a document that
    // every Qt version's fromJson() accepts; the one element is then taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

}  // namespace

// Good cells are read within this process, both alone and inside a dump. Malformed dumps go
// through readInChild(), since the fatal message they cause ends the process that reads them. The
// child is this same program: main() sees kChildVariable and reads the dump instead of running the
// tests. dir_ holds the files written for both ways and goes away with the object.
class TestDumpReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Reads `content` as a dump in a child; its exit code and what it wrote to stderr.
    std::pair<int, QString> readInChild(const QByteArray& content) {
        const QString path = dir_.filePath(QStringLiteral("dump.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
            return {-1, QStringLiteral("cannot write %1").arg(path)};
        // Closing flushes the content, so the child finds the complete dump.
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child's copy of the environment gets the variable; set in this process, it
        // would reach later children as well.
        environment.insert(QString::fromLatin1(kChildVariable), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // Also false when the child could not be started, so that case gives -1 too.
        if (!child.waitForFinished(60000)) return {-1, QStringLiteral("the child did not end")};
        // -2 stands for a crash and -1 for a child that gave no result. Both differ from 0 and 3,
        // the two codes the tests expect, so neither can pass for an outcome.
        const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
        return {code, QString::fromLocal8Bit(child.readAllStandardError())};
    }

  private slots:
    // When this fails, Qt Test skips all the test functions, none of which could write its files.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void valueRules_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<Value>("value");
        // The cell is given as JSON text and read as UTF-8, because the text cases go beyond
        // Latin-1.
        const auto row = [](const char* name, const char* type, int scale, const char* cell,
                            const Value& value) {
            QTest::newRow(name) << QString::fromLatin1(type) << scale << QString::fromUtf8(cell)
                                << value;
        };
        row("boolean true", "BOOLEAN", 0, "true", Value::boolean(true));
        row("boolean false", "BOOLEAN", 0, "false", Value::boolean(false));
        row("boolean NULL", "BOOLEAN", 0, "null", Value());
        row("byte 255", "BYTE", 0, "255", Value::integer(255));
        row("int lowest", "INT", 0, "-32768", Value::integer(-32768));
        row("long highest", "LONG", 0, "2147483647", Value::integer(2147483647));
        row("long NULL", "LONG", 0, "null", Value());
        // Currency is a 64-bit count of ten-thousandths, so "1234.5678" is 12345678 and "3.5" must
        // be filled up to 35000.
        row("money, 4 decimals", "MONEY", 4, "\"1234.5678\"", Value::currency(12345678));
        row("money, 1 decimal", "MONEY", 4, "\"3.5\"", Value::currency(35000));
        row("money, no decimals", "MONEY", 4, "\"3\"", Value::currency(30000));
        // Decimals past the fourth are allowed as long as they are zeros: "1.500000" is 15000,
        // while "1.23456" is among the malformed cells.
        row("money, 6 decimals ending in zeros", "MONEY", 4, "\"1.500000\"",
            Value::currency(15000));
        // The whole part is 0 and cannot carry the sign, so the minus has to be taken from the
        // text.
        row("money, smallest step below zero", "MONEY", 4, "\"-0.0001\"", Value::currency(-1));
        row("money, zero", "MONEY", 4, "\"0.0000\"", Value::currency(0));
        // The lowest 64-bit value has no positive counterpart: reading 9223372036854775808 first
        // and negating it afterwards would overflow.
        row("money, lowest", "MONEY", 4, "\"-922337203685477.5808\"",
            Value::currency(std::numeric_limits<std::int64_t>::min()));
        row("money, highest", "MONEY", 4, "\"922337203685477.5807\"",
            Value::currency(std::numeric_limits<std::int64_t>::max()));
        row("money NULL", "MONEY", 4, "null", Value());
        row("numeric, scale 4", "NUMERIC", 4, "\"-99999999999999.9999\"",
            Value::decimal("-99999999999999.9999"));
        // A decimal is compared as text filled up to the column's scale: "1.2" at scale 4 is
        // "1.2000", and "5.00" at scale 0 is "5".
        row("numeric, fewer decimals than the scale", "NUMERIC", 4, "\"1.2\"",
            Value::decimal("1.2000"));
        row("numeric, scale 0", "NUMERIC", 0, "\"-999999999\"", Value::decimal("-999999999"));
        row("numeric, zero decimals at scale 0", "NUMERIC", 0, "\"5.00\"", Value::decimal("5"));
        // The dump holds the float's exact value as a double, so the expected value is 0.001f
        // widened, not the double 0.001.
        row("float widened", "FLOAT", 0, "0.0010000000474974513", Value::real(double(0.001f)));
        row("double", "DOUBLE", 0, "-1.7976931348623157e308", Value::real(-1.7976931348623157e308));
        // Day 0 is 1899-12-30. The whole part counts back 18187 days to 1850-03-15, and the
        // fraction still counts forward from midnight: 0.270833 of 24 hours is 06:30.
        row("date before 1899-12-30", "SHORT_DATE_TIME", 0,
            "{\"jetdate\": -18187.270833333332, \"iso\": \"1850-03-15T06:30:00.000\"}",
            Value::date(-18187.270833333332));
        row("date zero", "SHORT_DATE_TIME", 0,
            "{\"jetdate\": 0, \"iso\": \"1899-12-30T00:00:00.000\"}", Value::date(0.0));
        row("binary, zero length", "BINARY", 0, "{\"hex\": \"\"}", Value::bytes(""));
        // The explicit length 2 is needed, as a plain literal would end at its zero byte.
        row("binary with a zero byte", "BINARY", 0, "{\"hex\": \"0025\"}",
            Value::bytes(std::string("\x00\x25", 2)));
        row("ole", "OLE", 0, "{\"hex\": \"ff\"}", Value::bytes("\xff"));
        row("text", "TEXT", 0, "\"信鸽🕊\"", Value::text("信鸽🕊"));
        row("text, empty", "TEXT", 0, "\"\"", Value::text(""));
        row("memo", "MEMO", 0, "\"a\\r\\nb\"", Value::text("a\r\nb"));
        // The first three groups are stored with their low byte first, so 6F9619FF becomes ff 19
        // 96 6f and 8B86 becomes 86 8b; the last eight bytes keep the order of the text.
        row("guid", "GUID", 0, "\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"",
            Value::guid(std::string(
                "\xff\x19\x96\x6f\x86\x8b\x11\xd0\xb4\x2d\x00\xc0\x4f\xc9\x64\xff", 16)));
        row("guid NULL", "GUID", 0, "null", Value());
    }
    void valueRules() {
        QFETCH(QString, type);
        QFETCH(int, scale);
        QFETCH(QString, cell);
        QFETCH(Value, value);
        const Value got = testsupport::dumpValue(column(type, scale), json(cell.toUtf8()));
        // describe() puts both values in the message, as a bare comparison would say only that
        // they differ.
        QVERIFY2(got == value, qPrintable(testsupport::describe(got) + QStringLiteral(" != ") +
                                          testsupport::describe(value)));
        // The same cell read as part of a whole dump.
        const QString path = dir_.filePath(QStringLiteral("one.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Goes through the column's JSON as well, so the type name and the scale are also read
        // from the dump here.
        file.write(dumpWithCell(type, json(cell.toUtf8()), scale));
        file.close();
        const testsupport::Dump dump = testsupport::readDump(path);
        // Checked first, because the next line indexes row 0.
        QCOMPARE(dump.table("t").rows.size(), std::size_t(1));
        QVERIFY(dump.table("t").rows[0][0] == value);
    }

    // Whatever the format does not allow ends the run with a message naming it.
    void malformedDumpIsFatal_data() {
        QTest::addColumn<QByteArray>("content");
        // Shows that a child can end with 0 at all; without it, a child that failed on each dump
        // would pass the other cases. malformedDumpIsFatal() knows this row by the start of its
        // name.
        QTest::newRow("a well-formed dump reads (the control case)") << dumpWithCell("LONG", 7);
        const auto cell = [](const char* name, const char* type, const char* text, int scale = 0) {
            QTest::newRow(name) << dumpWithCell(type, json(text), scale);
        };
        cell("unknown type", "CURRENCY", "\"1.0000\"");
        cell("money with a fifth decimal", "MONEY", "\"1.23456\"", 4);
        // One step of 0.0001 past the limit; the limits themselves are read in valueRules().
        cell("money beyond the highest", "MONEY", "\"922337203685477.5808\"", 4);
        cell("money beyond the lowest", "MONEY", "\"-922337203685477.5809\"", 4);
        cell("money as a number", "MONEY", "12.5", 4);
        cell("money in exponent form", "MONEY", "\"1e3\"", 4);
        cell("money with a comma", "MONEY", "\"1,5\"", 4);
        // The third decimal is not zero and does not fit scale 2.
        cell("numeric beyond its scale", "NUMERIC", "\"1.234\"", 2);
        cell("long as text", "LONG", "\"12\"");
        // One more than the highest LONG, 2147483647.
        cell("long beyond 32 bits", "LONG", "2147483648");
        cell("long with a fraction", "LONG", "1.5");
        cell("byte below zero", "BYTE", "-1");
        cell("byte beyond 255", "BYTE", "256");
        cell("int beyond 16 bits", "INT", "32768");
        // The nearest float to 0.1 is about 0.10000000149 when widened, so 0.1 itself cannot have
        // come from a float column. Compare "float widened" in valueRules_data().
        cell("float that no float holds", "FLOAT", "0.1");
        cell("boolean as a number", "BOOLEAN", "0");
        cell("binary with an odd digit count", "BINARY", "{\"hex\": \"abc\"}");
        // Hex digits have to be lower case, as in the "ff" that valueRules() reads.
        cell("binary in upper case", "BINARY", "{\"hex\": \"AB\"}");
        cell("binary as bare text", "BINARY", "\"00\"");
        cell("text as a number", "TEXT", "5");
        cell("guid without braces", "GUID", "\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"");
        cell("date as a bare number", "SHORT_DATE_TIME", "40000");
        // One row is present, but the count says 2.
        QTest::newRow("row count that differs")
            << dumpWith(columnJson("LONG"), QJsonArray{QJsonValue(QJsonArray{1})}, 2);
        // Two values stand in a row of a table with one column.
        QTest::newRow("row without a value per column")
            << dumpWith(columnJson("LONG"), QJsonArray{QJsonValue(QJsonArray{1, 2})});
        QJsonObject noScale = columnJson("LONG");
        noScale.remove("scale");
        // There are no rows, so the column's description is the only thing that can be wrong.
        QTest::newRow("column without its scale") << dumpWith(noScale, QJsonArray{});
        QTest::newRow("no tables") << QByteArray("{\"password\": null}");
        QTest::newRow("password as a number") << QByteArray("{\"password\": 5, \"tables\": {}}");
        QTest::newRow("not JSON") << QByteArray("{\"tables\": ");
    }
    void malformedDumpIsFatal() {
        QFETCH(QByteArray, content);
        const auto [code, said] = readInChild(content);
        if (QByteArray(QTest::currentDataTag()).startsWith("a well-formed")) {
            QCOMPARE(code, 0);
            // The child prints messages of each level, so an empty stderr also means that there
            // was no warning.
            QCOMPARE(said, QString());
            return;
        }
        // Both checks are needed: 3 says that a fatal message ended the child, and the text says
        // that it was the one about a malformed dump.
        QCOMPARE(code, 3);
        QVERIFY2(said.contains(QStringLiteral("malformed dump")), qPrintable(said));
    }

    // Every dump the tests use reads whole: rows as counted, one value per column.
    void everyDumpReads_data() {
        QTest::addColumn<QString>("path");
        for (const char* name : {"club.json", "club-nopass.json", "types.json"})
            QTest::newRow(name) << testsupport::fixturePath(QString::fromLatin1(name));
        // sharedPath() gives an empty string when the directory is absent; these rows are then
        // left out and the rest still run.
        const QString real = testsupport::sharedPath(QStringLiteral("fixtures/real"));
        if (!real.isEmpty())
            for (const QString& name : QDir(real).entryList({QStringLiteral("*.json")}))
                QTest::newRow(qPrintable(name)) << real + QLatin1Char('/') + name;
        const QString big = testsupport::sharedPath(QStringLiteral("fixtures/big.json"));
        if (!big.isEmpty()) QTest::newRow("big.json") << big;
    }
    void everyDumpReads() {
        QFETCH(QString, path);
        const testsupport::Dump dump = testsupport::readDump(path);
        QVERIFY(!dump.tables.empty());
        for (const auto& [name, table] : dump.tables) {
            QVERIFY2(!table.columns.empty(), qPrintable(name));
            // A table without rows is passed over, so its `rowCount` is not compared.
            if (table.rows.empty()) continue;
            QCOMPARE(int(table.rows.size()), table.rowCount);
            for (const auto& row : table.rows) QCOMPARE(row.size(), table.columns.size());
        }
    }

    // The club dump holds what the fixtures' notes say about it.
    void clubDumpAsDescribed() {
        const testsupport::Dump& dump = testsupport::fixtureDump(QStringLiteral("club.json"));
        // QCOMPARE wants the same type on both sides, so the expected password is wrapped in an
        // optional. The dump without a password must give an empty optional.
        QCOMPARE(dump.password, std::optional<QString>(QString(testsupport::kClubPassword)));
        QCOMPARE(testsupport::fixtureDump(QStringLiteral("club-nopass.json")).password,
                 std::optional<QString>());
        const testsupport::DumpTable& host = dump.table(QStringLiteral("host"));
        QCOMPARE(host.rowCount, 13);
        QCOMPARE(host.value(0, QStringLiteral("HOSTID")), Value::integer(8));
        // column() gives the position of a column by its name; the cast makes it an index into the
        // vector.
        QCOMPARE(host.columns[std::size_t(host.column(QStringLiteral("remark")))].type,
                 JetType::Memo);
        const testsupport::DumpTable& types = testsupport::fixtureDump(QStringLiteral("types.json"))
                                                  .table(QStringLiteral("alltypes"));
        // The lowest currency again, this time from a dump on disk instead of one built here.
        QCOMPARE(types.value(2, QStringLiteral("cur")),
                 Value::currency(std::numeric_limits<std::int64_t>::min()));
    }
};

// A child run reads the dump the variable names and ends with 0; a fatal message ends it with
// 3, without a core dump.
int main(int argc, char** argv) {
    // Decided before any test object exists, so a child never runs the tests and cannot start
    // children of its own.
    const QByteArray child = qgetenv(kChildVariable);
    if (!child.isEmpty()) {
        // Installed before the dump is read. After a fatal message Qt would abort the process once
        // the handler returned, so the handler ends it first.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            if (type == QtFatalMsg) {
                // _exit() does not flush the C streams, so the message is flushed by hand.
                std::fflush(stderr);
                ::_exit(3);
            }
        });
        QCoreApplication app(argc, argv);
        testsupport::readDump(QString::fromLocal8Bit(child));
        // Reached only when readDump() raised no fatal message.
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDumpReader test;
    // QTEST_MAIN would normally set this; with a main() of its own the program has to do it, so
    // that Qt Test can find files relative to the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dumpreader.moc"
