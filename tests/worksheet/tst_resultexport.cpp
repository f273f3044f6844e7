// Exporting a result set: whole-file bytes, the cell category of every data type, position,
// bookmarks, notifications and the worksheet's limits.
#include <QtTest>

#include <optional>
#include <vector>

#include "resultset/Cp936.h"
#include "data/errors/ErrorCatalogue.h"
#include "worksheet/ExportRun.h"
#include "worksheet/ExportToWorksheet.h"
#include "support/FileSnapshot.h"
#include "support/ProbeResultSet.h"
#include "support/Files.h"
#include "support/RecordingDevice.h"
#include "support/WorksheetRecords.h"

using data::values::Column;
using data::values::Value;
using resultset::DataType;
using testsupport::ProbeResultSet;
using testsupport::WorksheetRecord;

// Exports small result sets built in memory and compares the worksheet with bytes worked out by
// hand. Most tests write out.xls in a temporary folder through exportBytes or exportFailure and
// split it into records; where single writes matter, exportToDevice writes to a recording device
// instead. Afterwards the result set itself is examined: its position and its balance of disabled
// and enabled controls. The folder is shared by all tests, so init() has to empty it before each
// one. The declarations here let column types, values and whole rows travel through the QtTest
// data tables.
Q_DECLARE_METATYPE(resultset::DataType)
Q_DECLARE_METATYPE(data::values::Value)
Q_DECLARE_METATYPE(ProbeResultSet::Bookmarks)
Q_DECLARE_METATYPE(std::vector<data::values::Column>)
Q_DECLARE_METATYPE(std::vector<data::values::MemoryResultSet::Row>)

namespace {

using testsupport::BofRecord;
using testsupport::EofRecord;
using testsupport::LabelRecord;
using testsupport::NumberRecord;
using testsupport::RkRecord;

// The options of an export with or without the heading row.
worksheet::ExportOptions headings(bool withHeadings) {
    worksheet::ExportOptions options;
    options.withHeadings = withHeadings;
    return options;
}

// Column names are held in code page 936, the encoding in which the heading cells are written, so
// a literal from this UTF-8 source has to be converted first. "名次" becomes c3 fb b4 ce.
Column column(const char* utf8Name, DataType type) {
    return Column{resultset::toCp936(utf8Name), type};
}

// One integer column "号" holding 0, 1, 2, ... for `rows` rows.
ProbeResultSet numbered(std::size_t rows) {
    std::vector<data::values::MemoryResultSet::Row> data(rows);
    // The values start again at 0 after 999, so they stay within a 16-bit column however many rows
    // are asked for. rowLimit relies on this when it works out the last cell.
    for (std::size_t i = 0; i < rows; ++i)
        data[i] = {Value::integer(static_cast<qint64>(i % 1000))};
    return ProbeResultSet({column("号", DataType::SmallInt)}, std::move(data));
}

}  // namespace

class TestResultExport : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void wholeFileBytes();
    void shapes_data();
    void shapes();
    void categoryByDataType_data();
    void categoryByDataType();
    void wholeRowsWriteWhatValuesWrite_data();
    void wholeRowsWriteWhatValuesWrite();
    void readRowRefusesAsValuesDo();
    void positionRestored();
    void bookmarkRules_data();
    void bookmarkRules();
    void errorMovingBackComesAfterCompleteFile();
    void notificationsSuspendedDuringWalk();
    void callersOwnSuspensionStaysCounted();
    void rowLimit_data();
    void rowLimit();
    void textTooLongNamesColumn();

  private:
    // The checks of categoryByDataType on one result set.
    void checkCategory(ProbeResultSet& rs, int record, const QByteArray& payload,
                       const QString& error);
    // Exports into a fresh file of the temporary folder and returns the file's bytes.
    QByteArray exportBytes(resultset::ResultSet& resultSet, bool withHeadings = true);
    // Exports as exportBytes does and returns the text of the error raised ("" when none).
    QString exportFailure(resultset::ResultSet& resultSet, bool withHeadings = true);
    // The fixed name is the folder's sole entry in these tests, which lets a check for an empty
    // folder prove that neither the worksheet nor a hidden file was left.
    QString path() const { return dir_.filePath("out.xls"); }
    QTemporaryDir dir_;
};

// QtTest calls this before every test function and every data row. The result of remove() is
// ignored because the file is often not there.
void TestResultExport::init() { QFile::remove(path()); }

// An error of the export is not caught here and would fail the test; tests that expect one go
// through exportFailure.
QByteArray TestResultExport::exportBytes(resultset::ResultSet& resultSet, bool withHeadings) {
    worksheet::ExportToWorksheet(path().toStdString(), headings(withHeadings), resultSet);
    return testsupport::readWholeFile(path());
}

QString TestResultExport::exportFailure(resultset::ResultSet& resultSet, bool withHeadings) {
    try {
        worksheet::ExportToWorksheet(path().toStdString(), headings(withHeadings), resultSet);
    } catch (const std::exception& e) {
        // The messages are UTF-8 and contain Chinese text, so they are decoded explicitly before
        // being compared with literals.
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TestResultExport::wholeFileBytes() {
    ProbeResultSet rs({column("名次", DataType::Integer), column("姓名", DataType::String),
                       column("速度", DataType::Float)},
                      {{Value::integer(1), Value::text("张三"), Value::real(1234.5)},
                       {Value(), Value(), Value()}});
    // The headings take row 0, which puts the first data row at row 1. A NULL still gets a cell of
    // its column's kind, so the second data row has three cells like the first and no address is
    // skipped.
    const QByteArray expected = QByteArray::fromHex(
        "090808000000100000000000"  // BOF
        "04020c000000000000000400"
        "c3fbb4ce"  // 名次 at (0,0)
        "04020c000000010000000400"
        "d0d5c3fb"  // 姓名 at (0,1)
        "04020c000000020000000400"
        "cbd9b6c8"  // 速度 at (0,2)
        "7e020a00010000000000"
        "06000000"  // 1 at (1,0)
        "04020c000100010000000400"
        "d5c5c8fd"  // 张三 at (1,1)
        "03020e00010002000000"
        "00000000004a9340"  // 1234.5 at (1,2)
        "7e020a00020000000000"
        "02000000"                  // NULL integer: 0 at (2,0)
        "040208000200010000000000"  // NULL text: empty at (2,1)
        "03020e00020002000000"
        "0000000000000000"  // NULL float: 0 at (2,2)
        "0a000000");        // EOF
    QCOMPARE(exportBytes(rs).toHex(), expected.toHex());
}

void TestResultExport::shapes_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("withHeadings");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray bof = "090808000000100000000000", eof = "0a000000";
    // Each heading is one LABEL of 13 bytes: body length 9 is 8 head bytes and one letter, 41 for
    // A and 42 for B.
    QTest::newRow("heading of two columns, no rows")
        << 2 << 0 << true
        << bof + "04020900000000000000010041" + "04020900000001000000010042" + eof;
    QTest::newRow("rows but no columns") << 0 << 3 << true << bof + eof;
    // The cell values are the column numbers, so 0 is stored as 02 and 1 as 06 (1 * 4 + 2).
    QTest::newRow("no heading: data from row 0")
        << 2 << 1 << false
        << bof + "7e020a00000000000000" + "02000000" + "7e020a00000001000000" + "06000000" + eof;
}

void TestResultExport::shapes() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, withHeadings);
    QFETCH(QByteArray, expected);
    std::vector<Column> cols;
    // Plain ASCII letters have the same bytes in code page 936, so these names need no conversion.
    for (int c = 0; c < columns; ++c)
        cols.push_back({std::string(1, char('A' + c)), DataType::Integer});
    // The rows are created even when there are no columns; three empty rows must then produce no
    // cell at all.
    std::vector<data::values::MemoryResultSet::Row> data(static_cast<std::size_t>(rows));
    for (auto& row : data)
        for (int c = 0; c < columns; ++c) row.push_back(Value::integer(c));
    ProbeResultSet rs(cols, data);
    QCOMPARE(exportBytes(rs, withHeadings).toHex(), QByteArray::fromHex(expected).toHex());
}

void TestResultExport::categoryByDataType_data() {
    QTest::addColumn<DataType>("type");
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("record");          // the record type of both cells
    QTest::addColumn<QByteArray>("payload");  // hex of the value's cell payload
    QTest::addColumn<QString>("error");       // the read's failure, when the type cannot be read
    auto text = [](const char* utf8) {
        return QByteArray::fromStdString(resultset::toCp936(utf8)).toHex();
    };
    // Sixteen bytes 00 to 0f, so that the order in which the GUID text shows them can be read off
    // directly.
    QByteArray guid;
    for (char b = 0; b < 16; ++b) guid.append(b);
    // clang-format off
    QTest::newRow("16-bit integer")       << DataType::SmallInt << Value::integer(-7) << int(RkRecord) << QByteArray("e6ffffff") << "";
    // 100000 * 4 + 2 = 400002, which is 0x00061a82 and is stored low byte first.
    QTest::newRow("32-bit integer")       << DataType::Integer << Value::integer(100000) << int(RkRecord) << QByteArray("821a0600") << "";
    QTest::newRow("auto-increment")       << DataType::AutoInc << Value::integer(42) << int(RkRecord) << QByteArray("aa000000") << "";
    QTest::newRow("16-bit unsigned")      << DataType::Word << Value::integer(65535) << int(RkRecord) << QByteArray("feff0300") << "";
    // This type counts as a number column, but its values cannot be read as an integer. The
    // expected outcome is therefore the read's error and no payload.
    QTest::newRow("fixed-length binary")  << DataType::Bytes << Value::bytes("\x01\x02") << int(RkRecord) << QByteArray()
                                          << "无法将字段 '值' 作为 Integer 类型存取";
    QTest::newRow("floating point")       << DataType::Float << Value::real(0.5) << int(NumberRecord) << QByteArray("000000000000e03f") << "";
    // Currency values are given in ten-thousandths: 12345 stands for 1.2345, and the payload is
    // that number as a double.
    QTest::newRow("currency")             << DataType::Bcd << Value::currency(12345) << int(NumberRecord) << QByteArray("8d976e1283c0f33f") << "";
    QTest::newRow("decimal")              << DataType::Bcd << Value::decimal("-12.3400") << int(NumberRecord) << QByteArray("ae47e17a14ae28c0") << "";
    QTest::newRow("boolean")              << DataType::Boolean << Value::boolean(true) << int(LabelRecord) << text("True") << "";
    // Dates are days since 30 December 1899 with the time as the fraction; 43832 is 2 January
    // 2020. A date-time with no fraction is written without a time, while .75 in the next row adds
    // 18:00:00.
    QTest::newRow("date-time at midnight") << DataType::DateTime << Value::date(43832.0) << int(LabelRecord) << text("01/02/20") << "";
    QTest::newRow("date-time")            << DataType::DateTime << Value::date(43832.75) << int(LabelRecord) << text("01/02/20 18:00:00") << "";
    // The same value as in the row above, but a date column drops the fraction.
    QTest::newRow("date")                 << DataType::Date << Value::date(43832.75) << int(LabelRecord) << text("01/02/20") << "";
    QTest::newRow("time")                 << DataType::Time << Value::date(0.75) << int(LabelRecord) << text("18:00:00") << "";
    QTest::newRow("fixed-length text")    << DataType::FixedChar << Value::text("ab  ") << int(LabelRecord) << text("ab  ") << "";
    QTest::newRow("text")                 << DataType::String << Value::text("名次") << int(LabelRecord) << QByteArray("c3fbb4ce") << "";
    QTest::newRow("wide text")            << DataType::WideString << Value::text("张三") << int(LabelRecord) << QByteArray("d5c5c8fd") << "";
    QTest::newRow("memo")                 << DataType::Memo << Value::text("备注") << int(LabelRecord) << QByteArray("b1b8d7a2") << "";
    // The length is passed explicitly because the data begins with a zero byte, at which a plain
    // literal would end.
    QTest::newRow("variable binary")      << DataType::VarBytes << Value::bytes(std::string("\x00\xff", 2)) << int(LabelRecord) << QByteArray("00ff") << "";
    QTest::newRow("binary large object")  << DataType::Blob << Value::bytes("\x89PNG") << int(LabelRecord) << QByteArray("89504e47") << "";
    QTest::newRow("64-bit integer")       << DataType::LargeInt << Value::integer(1234567890123) << int(LabelRecord) << text("1234567890123") << "";
    // The first three groups show their bytes in reverse, as those fields are stored low byte
    // first: 00 01 02 03 becomes 03020100. The last two groups keep the stored order.
    QTest::newRow("GUID")                 << DataType::Guid << Value::guid(guid.toStdString()) << int(LabelRecord)
                                          << text("{03020100-0504-0706-0809-0A0B0C0D0E0F}") << "";
    QTest::newRow("variant")              << DataType::Variant << Value::text("v") << int(LabelRecord) << text("v") << "";
    QTest::newRow("interface")            << DataType::Interface << Value::text("i") << int(LabelRecord) << text("i") << "";
    QTest::newRow("nested result")        << DataType::DataSet << Value::text("n") << int(LabelRecord) << text("n") << "";
    // The declared type decides, never the value.
    QTest::newRow("text column holding a number")   << DataType::String << Value::integer(5) << int(LabelRecord) << text("5") << "";
    QTest::newRow("float column holding an integer") << DataType::Float << Value::integer(3) << int(NumberRecord) << QByteArray("0000000000000840") << "";
    // The blanks around the digits are ignored and the text is read as 12, stored as 12 * 4 + 2 =
    // 50, or 0x32.
    QTest::newRow("integer column holding text")    << DataType::Integer << Value::text(" 12 ") << int(RkRecord) << QByteArray("32000000") << "";
    // clang-format on
}

void TestResultExport::categoryByDataType() {
    QFETCH(DataType, type);
    QFETCH(Value, value);
    QFETCH(int, record);
    QFETCH(QByteArray, payload);
    QFETCH(QString, error);
    // Read as whole rows (as the query's result is) and value by value: the same cells.
    for (const bool wholeRows : {true, false}) {
        // One column and two rows, the second NULL, put the value into the first cell record and
        // its NULL counterpart into the second.
        ProbeResultSet rs({column("值", type)}, {{value}, {Value()}});
        rs.wholeRows = wholeRows;
        checkCategory(rs, record, payload, error);
        // A failed check inside checkCategory returns from that helper alone, so the state is
        // asked for here to report which way of reading was in use.
        if (QTest::currentTestFailed()) qWarning("wholeRows = %d", int(wholeRows));
    }
}

void TestResultExport::checkCategory(ProbeResultSet& rs, int record, const QByteArray& payload,
                                     const QString& error) {
    // categoryByDataType calls this twice for one data row, and QtTest does not run init() in
    // between.
    init();
    if (!error.isEmpty()) {
        QCOMPARE(exportFailure(rs, false), error);
        QVERIFY(testsupport::folderEntries(dir_.path()).isEmpty());  // no part of a file left
        testsupport::RecordingDevice device;
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 worksheet::exportToDevice(device, headings(false), rs));
        // BOF is written before the first value is read, so a run that fails on its first cell has
        // made exactly one write.
        QCOMPARE(device.writes.size(), 1);  // BOF only
        return;
    }
    const auto records = testsupport::splitRecords(exportBytes(rs, false));
    // BOF, the value, the NULL and EOF: without headings the value is at index 1 and the NULL at
    // index 2.
    QCOMPARE(records.size(), 4);
    QCOMPARE(int(records[1].type), record);
    QCOMPARE(records[1].payload.toHex(), payload);
    // NULL: 0 for the number cells, an empty text for LABEL.
    QCOMPARE(int(records[2].type), record);
    // A NULL integer is not four zero bytes: the RK form of 0 keeps its marker bit and reads
    // 02000000.
    const QByteArray nullPayload = record == RkRecord       ? QByteArray::fromHex("02000000")
                                   : record == NumberRecord ? QByteArray(8, '\0')
                                                            : QByteArray();
    QCOMPARE(records[2].payload.toHex(), nullPayload.toHex());
    QCOMPARE(int(records[2].row), 1);
}

void TestResultExport::wholeRowsWriteWhatValuesWrite_data() {
    QTest::addColumn<std::vector<Column>>("columns");
    QTest::addColumn<std::vector<data::values::MemoryResultSet::Row>>("rows");
    QTest::addColumn<QString>("error");  // the export's failure; "" when none
    const std::vector<Column> every = {
        column("整", DataType::Integer),  column("短", DataType::SmallInt),
        column("浮", DataType::Float),    column("币", DataType::Bcd),
        column("文", DataType::String),   column("备", DataType::Memo),
        column("日", DataType::DateTime), column("期", DataType::Date),
        column("时", DataType::Time),     column("真", DataType::Boolean),
        column("大", DataType::LargeInt), column("二", DataType::VarBytes),
        column("码", DataType::Guid),     column("宽", DataType::WideString),
    };
    const std::string guid = "0123456789abcdef";
    // Each row holds 14 values in the order of the columns above: ordinary values, NULLs, values
    // of another type than their column, and extremes. 536870912 and -536870913 are the first
    // integers on either side that no longer fit an RK cell. The malformed text is split into two
    // literals because the b would otherwise be taken as part of the \xFF escape.
    const std::vector<data::values::MemoryResultSet::Row> everyRows = {
        {Value::integer(7), Value::integer(-3), Value::real(0.25), Value::currency(12345),
         Value::text("张三 abc"), Value::text(std::string(300, 'm') + "名"),
         Value::date(39949.795266203706), Value::date(43832.75), Value::date(0.5),
         Value::boolean(true), Value::integer(1234567890123), Value::bytes("\x01\x02"),
         Value::guid(guid), Value::text("12345678")},
        {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
         Value(), Value(), Value(), Value()},
        {Value::text(" 12 "), Value::real(2.5), Value::integer(3), Value::decimal("-12.3400"),
         Value::integer(5), Value::real(1.5), Value::date(-400000.25), Value::date(43832.0),
         Value::date(43832.0), Value::boolean(false), Value::integer(-1), Value::bytes(""),
         Value::guid(guid),
         Value::text("a\xFF"
                     "b")},
        {Value::integer(536870912), Value::integer(-536870913), Value::real(-0.0),
         Value::real(1e300), Value::text("\xE2\x82\xAC\xF0\x9F\x98\x80"), Value::text("\xC2\xB7"),
         Value::date(2958465.99999), Value::date(-1.5), Value::date(0.9999999999),
         Value::integer(1), Value::integer(0), Value::bytes(std::string("\0\xff", 2)),
         Value::guid(guid), Value::text("")},
    };
    QTest::newRow("every type, NULLs, numbers by the rules, texts beyond the code page")
        << every << everyRows << QString();
    // 2^40 stands in the second row, so the headings, the first row and the 3 before it are
    // written before the run ends.
    QTest::newRow("an integer too large for 32 bits ends the run")
        << std::vector<Column>{column("号", DataType::Integer), column("大", DataType::Integer)}
        << std::vector<data::values::MemoryResultSet::Row>{{Value::integer(1), Value::integer(2)},
                                                           {Value::integer(3),
                                                            Value::integer(std::int64_t{1} << 40)}}
        << QString::fromUtf8("字段 '大' 的值超出 Integer 范围");
    // The cell is NULL and still fails: the column's type is refused, whatever the value.
    QTest::newRow("a fixed-length binary column ends the run on the first row")
        << std::vector<Column>{column("号", DataType::Integer), column("二", DataType::Bytes)}
        << std::vector<data::values::MemoryResultSet::Row>{{Value::integer(1), Value()}}
        << QString::fromUtf8("无法将字段 '二' 作为 Integer 类型存取");
    // Rows are made into records a block at a time before they are written: rows that do not
    // fit the rest of a block, and errors in rows ahead of the one being written.
    const std::vector<Column> memos = {column("号", DataType::Integer),
                                       column("备1", DataType::Memo), column("备2", DataType::Memo),
                                       column("备3", DataType::Memo),
                                       column("备4", DataType::Memo)};
    // Each of these texts fits a LABEL, whose limit is 65527 bytes, but a row of four comes to
    // more than 240000 bytes.
    const std::string big(60000, 'b');
    // A small row, a row of four big texts too large for the rest of its block, a small row; the
    // last cell of each as given.
    const auto aroundABigRow = [&big](Value first, Value second, Value third) {
        return std::vector<data::values::MemoryResultSet::Row>{
            {Value::integer(1), Value::text("a"), Value::text("b"), Value(), std::move(first)},
            {Value::integer(2), Value::text(big), Value::text(big), Value::text(big),
             std::move(second)},
            {Value::integer(3), Value::text("c"), Value(), Value::text("d"), std::move(third)}};
    };
    QTest::newRow("a row too large for the rest of its block")
        << memos << aroundABigRow(Value::text(""), Value::text(big), Value::text("e")) << QString();
    // The last text is one byte over the limit. The three large texts ahead of it in the same row
    // must still be written, just as they are when values are read singly.
    QTest::newRow("a text too long in a row too large for the rest of its block")
        << memos
        << aroundABigRow(Value::text(""), Value::text(std::string(65528, 'l')), Value::text("e"))
        << QString::fromUtf8("字段 '备4' 的文本超过 65527 字节");
    // The last column is an integer column here, so the small values around the failing one are 4
    // and NULL and not texts.
    QTest::newRow("an integer too large in a row too large for the rest of its block")
        << std::vector<Column>{memos[0], memos[1], memos[2], memos[3],
                               column("大", DataType::Integer)}
        << aroundABigRow(Value::integer(4), Value::integer(std::int64_t{1} << 40), Value())
        << QString::fromUtf8("字段 '大' 的值超出 Integer 范围");
    std::vector<data::values::MemoryResultSet::Row> many;
    // Row 2500 holds 2^40. Whichever way the rows are read, the 2500 before it have to be written
    // in full before the error comes out, even if the bad value was met while preparing a later
    // block.
    for (int i = 0; i < 3000; ++i)
        many.push_back({Value::integer(i), Value::text("行"), Value(), Value::text("x"),
                        Value::integer(i == 2500 ? std::int64_t{1} << 40 : i)});
    QTest::newRow("rows of many blocks, an integer too large for 32 bits far ahead")
        << std::vector<Column>{memos[0], memos[1], memos[2], memos[3],
                               column("大", DataType::Integer)}
        << many << QString::fromUtf8("字段 '大' 的值超出 Integer 范围");
    QTest::newRow("a text that is not a number in an integer column")
        << std::vector<Column>{column("号", DataType::Integer)}
        << std::vector<data::values::MemoryResultSet::Row>{{Value::text("x1")}} << QString();
    QTest::newRow("a boolean column read as a number")
        << std::vector<Column>{column("真", DataType::Boolean), column("号", DataType::Float)}
        << std::vector<data::values::MemoryResultSet::Row>{{Value::boolean(true),
                                                            Value::boolean(true)}}
        << QString();
}

void TestResultExport::wholeRowsWriteWhatValuesWrite() {
    QFETCH(std::vector<Column>, columns);
    QFETCH(std::vector<data::values::MemoryResultSet::Row>, rows);
    QFETCH(QString, error);
    std::optional<QList<QByteArray>> valueByValue;
    std::size_t positionAfter = 0;
    // Reading value by value comes first because its writes and final position are the reference
    // for the run with whole rows.
    for (const bool wholeRows : {false, true}) {
        ProbeResultSet rs(columns, rows);
        rs.wholeRows = wholeRows;
        testsupport::RecordingDevice device;
        QString failure;
        try {
            worksheet::exportToDevice(device, headings(true), rs);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The expected text is compared as a beginning, since messages may go on: the one for a
        // text that is too long continues after "字节" with "无法写入工作表".
        if (!error.isEmpty()) QCOMPARE(failure.left(error.size()), error);
        // An empty optional marks the first run. An empty list could not serve, as it might also
        // be the result of a run that wrote nothing.
        if (!valueByValue) {
            valueByValue = device.writes;
            positionAfter = rs.position();
            continue;
        }
        // Left on the row that failed, or moved back to where it was.
        QCOMPARE(rs.position(), positionAfter);
        // Write for write: the same bytes in the same write calls.
        QCOMPARE(device.writes.size(), valueByValue->size());
        for (int i = 0; i < device.writes.size(); ++i)
            QCOMPARE(device.writes[i].toHex(), (*valueByValue)[i].toHex());
        QCOMPARE(rs.readsWhileShown, 0);
    }
}

// A sink that keeps the cells it is handed as text.
class KeptCells : public resultset::CellSink {
  public:
    // The cells of successive readRow calls pile up here until a test clears the list.
    QStringList cells;
    void integerCell(std::int32_t value) override { cells << QString::number(value); }
    void doubleCell(double value) override { cells << QString::number(value); }
    // The text arrives in code page 936 and is copied into a QString at once, so nothing refers to
    // the caller's bytes after the call.
    void textCell(std::string_view text) override {
        cells << QString::fromStdString(resultset::fromCp936(text));
    }
};

void TestResultExport::readRowRefusesAsValuesDo() {
    using resultset::ReadAs;
    data::values::MemoryResultSet rs(
        {column("号", DataType::Integer), column("名", DataType::String)},
        {{Value::integer(5), Value::text("张三")}});
    QVERIFY(rs.readsWholeRows());
    KeptCells kept;
    rs.first();
    // The request is matched to the columns by position. The third cell kept below is the integer
    // column again, read as a double, which QString::number also prints as "5".
    rs.readRow({ReadAs::Integer, ReadAs::Text}, kept);
    rs.readRow({ReadAs::Double}, kept);  // fewer columns than the set has: those asked for
    QCOMPARE(kept.cells, QStringList({"5", "张三", "5"}));
    auto failure = [&](const std::vector<ReadAs>& readAs) {
        try {
            rs.readRow(readAs, kept);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // More columns than there are: the cells there are, then the value functions' refusal.
    kept.cells.clear();
    // The refusal comes after the two cells that exist were handed over, so a sink can hold part
    // of a row when readRow throws.
    QCOMPARE(failure({ReadAs::Integer, ReadAs::Text, ReadAs::Text}), QString("列序号超出范围"));
    QCOMPARE(kept.cells, QStringList({"5", "张三"}));
    // Past the last row.
    rs.next();
    // With a single row, next() has moved past the end. Here the error precedes any cell, unlike
    // the case above, and the list stays empty.
    kept.cells.clear();
    QCOMPARE(failure({ReadAs::Integer}), QString("没有当前记录"));
    QVERIFY(kept.cells.isEmpty());
}

void TestResultExport::positionRestored() {
    ProbeResultSet rs = numbered(8);
    rs.moveTo(5);
    const auto records = testsupport::splitRecords(exportBytes(rs));
    QCOMPARE(rs.position(), std::size_t(5));
    // BOF, one heading, eight rows and EOF make 11 records. Index 2 is the first data cell and
    // index 9 the eighth, so the values 0 and 7 show that starting at row 5 skipped nothing.
    QCOMPARE(records.size(), 1 + 1 + 8 + 1);  // every row was written, from the first
    QCOMPARE(testsupport::rkInteger(records[2].payload), 0);
    QCOMPARE(testsupport::rkInteger(records[9].payload), 7);
}

void TestResultExport::bookmarkRules_data() {
    QTest::addColumn<ProbeResultSet::Bookmarks>("bookmarks");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("after");
    // The set has rows 0 to 7. An "after" of 5 means the export went back to its starting row, and
    // 8 means it stayed where the walk ended for want of a bookmark.
    QTest::newRow("offered") << ProbeResultSet::Bookmarks::Offered << 5 << 5;
    QTest::newRow("refused: error swallowed") << ProbeResultSet::Bookmarks::Refused << 5 << 8;
    QTest::newRow("none offered") << ProbeResultSet::Bookmarks::None << 5 << 8;
    QTest::newRow("no current row") << ProbeResultSet::Bookmarks::Offered << 8 << 8;
}

void TestResultExport::bookmarkRules() {
    QFETCH(ProbeResultSet::Bookmarks, bookmarks);
    QFETCH(int, start);
    QFETCH(int, after);
    ProbeResultSet rs = numbered(8);
    rs.bookmarks = bookmarks;
    rs.moveTo(static_cast<std::size_t>(start));
    const auto records = testsupport::splitRecords(exportBytes(rs));
    QCOMPARE(int(rs.position()), after);  // 8: past the last row
    // The count is the same in all four cases: whether a bookmark can be had affects the final
    // position, not what is written.
    QCOMPARE(records.size(), 11);
    QCOMPARE(records.last().type, EofRecord);
}

void TestResultExport::errorMovingBackComesAfterCompleteFile() {
    ProbeResultSet rs = numbered(3);
    // Here a bookmark can be taken but going back to it fails, after the rows have been walked.
    rs.bookmarks = ProbeResultSet::Bookmarks::BrokenGo;
    rs.moveTo(1);
    QCOMPARE(exportFailure(rs), QString::fromUtf8(data::errors::invalidBookmark().what()));
    // The file is read directly because the export threw. It must be there under its name and end
    // with EOF: an error at this late point does not discard the worksheet.
    const auto records = testsupport::splitRecords(testsupport::readWholeFile(path()));
    QCOMPARE(records.size(), 1 + 1 + 3 + 1);
    QCOMPARE(records.last().type, EofRecord);
    QCOMPARE(rs.disables, rs.enables);
}

void TestResultExport::notificationsSuspendedDuringWalk() {
    ProbeResultSet rs = numbered(4);
    exportBytes(rs);
    // How often the export suspends is left open; what counts is that each suspension is matched
    // by a release, on the next line.
    QVERIFY(rs.disables >= 1);
    QCOMPARE(rs.enables, rs.disables);
    QVERIFY(!rs.controlsDisabled());
    QCOMPARE(rs.readsWhileShown, 0);
}

void TestResultExport::callersOwnSuspensionStaysCounted() {
    ProbeResultSet rs = numbered(4);
    // Suspensions are counted. The export adds and removes its own on top of this one, so the
    // count must come back to one and not to zero.
    rs.disableControls();
    exportBytes(rs);
    QVERIFY(rs.controlsDisabled());  // the caller's suspension is still outstanding
    rs.enableControls();
    QVERIFY(!rs.controlsDisabled());
}

void TestResultExport::rowLimit_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("withHeadings");
    QTest::addColumn<bool>("refused");
    // A worksheet has 65536 rows and the heading uses one of them: 65535 + 1 just fits and 65536 +
    // 1 does not. Without a heading the same limit is met by 65536 data rows.
    QTest::newRow("65535 rows and the heading") << 65535 << true << false;
    QTest::newRow("65536 rows and the heading") << 65536 << true << true;
    QTest::newRow("65536 rows, no heading") << 65536 << false << false;
    QTest::newRow("65537 rows, no heading") << 65537 << false << true;
}

void TestResultExport::rowLimit() {
    QFETCH(int, rows);
    QFETCH(bool, withHeadings);
    QFETCH(bool, refused);
    {
        // The inner block closes the file, which flushes its buffer, before the snapshot is taken.
        // With the file still open the snapshot could miss the bytes.
        QFile old(path());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file");
    }
    ProbeResultSet rs = numbered(static_cast<std::size_t>(rows));
    rs.moveTo(3);
    const testsupport::FileSnapshot old = testsupport::snapshotOf(path());
    if (refused) {
        QCOMPARE(exportFailure(rs, withHeadings),
                 QString("数据行数超过工作表上限 65536 行,无法导出"));
        // The refusal must leave the old file exactly as it was, and the folder listing after it
        // shows that no hidden file stayed behind.
        QVERIFY(testsupport::snapshotOf(path()) == old);
        QCOMPARE(testsupport::folderEntries(dir_.path()), QStringList{"out.xls"});
    } else {
        const auto records = testsupport::splitRecords(exportBytes(rs, withHeadings));
        QCOMPARE(records.size(), 1 + (withHeadings ? 1 : 0) + rows + 1);
        // The record before EOF is the last cell. It lies on row 65535 in both accepted cases and
        // holds 65534 % 1000 = 534 with the heading or 65535 % 1000 = 535 without.
        const WorksheetRecord& last = records[records.size() - 2];
        QCOMPARE(int(last.row), 65535);
        QCOMPARE(testsupport::rkInteger(last.payload), (rows - 1) % 1000);
    }
    // Checked for both outcomes: a refused export leaves the set on row 3, and a completed one
    // comes back to it.
    QCOMPARE(rs.position(), std::size_t(3));
    QCOMPARE(rs.enables, rs.disables);
}

void TestResultExport::textTooLongNamesColumn() {
    ProbeResultSet rs({column("号", DataType::Integer), column("备注", DataType::Memo)},
                      {{Value::integer(1), Value::text(std::string(65527, 'x'))},
                       {Value::integer(2), Value::text(std::string(65528, 'y'))},
                       {Value::integer(3), Value::text("z")}});
    // Counted before the failing export, so that a descriptor it left open would show as a
    // difference.
    const int descriptors = testsupport::openDescriptorCount();
    QCOMPARE(exportFailure(rs), QString("字段 '备注' 的文本超过 65527 字节,无法写入工作表"));
    QCOMPARE(testsupport::openDescriptorCount(), descriptors);
    QVERIFY(testsupport::folderEntries(dir_.path()).isEmpty());
    // Index 1 is the second row. A run that fails part-way does not go back to its start, unlike a
    // complete one, so the caller can see which row was at fault.
    QCOMPARE(rs.position(), std::size_t(1));  // on the row being written
    QCOMPARE(rs.enables, rs.disables);

    testsupport::RecordingDevice device;
    // The set still stands on the second row from the failed run above, yet this export writes the
    // first row again: the walk starts at the top. Default options include the headings.
    QVERIFY_THROWS_EXCEPTION(worksheet::WorksheetError,
                             worksheet::exportToDevice(device, worksheet::ExportOptions{}, rs));
    const auto records = testsupport::splitRecords(device.joined());
    QCOMPARE(records.size(), 1 + 2 + 2 + 1);  // BOF, heading, the first row, 2 of row 2; no EOF
    // The last record is the integer 2 of the second row. The text beside it was refused before
    // its head was written, so the output ends on a whole record.
    QCOMPARE(records.last().type, RkRecord);
    QCOMPARE(records[4].payload.size(), 65527);

    // A heading too long names its own column, and nothing of it is written.
    ProbeResultSet wide(
        {column("号", DataType::Integer), {std::string(65528, 'h'), DataType::Memo}},
        {{Value::integer(1), Value::text("z")}});
    // From here to the end of the function this name hides the headings() helper, which cannot be
    // called by its plain name after it.
    testsupport::RecordingDevice headings;
    try {
        worksheet::exportToDevice(headings, worksheet::ExportOptions{}, wide);
        QFAIL("a heading too long for a LABEL record was taken");
    } catch (const worksheet::WorksheetError& e) {
        QCOMPARE(e.code(), worksheet::ErrorCode::TextTooLong);
        // The argument is the column's complete name, all 65528 bytes, though that name is the
        // very text that was too long to write.
        QCOMPARE(e.arguments(), std::vector<std::string>{std::string(65528, 'h')});
    }
    // Three writes: BOF, then the head and the 2-byte payload of "号".
    QCOMPARE(headings.writes.size(), 1 + 2);  // BOF and the first heading
}

QTEST_GUILESS_MAIN(TestResultExport)
#include "tst_resultexport.moc"
