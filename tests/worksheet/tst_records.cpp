// The bytes of every worksheet record, the two writes per cell, and the cell cursor.
#include <QtTest>

#include <limits>

#include "worksheet/RecordStream.h"
#include "worksheet/ReplacementFile.h"
#include "worksheet/WorksheetError.h"
#include "support/RecordingDevice.h"

using testsupport::RecordingDevice;
using worksheet::RecordStream;

namespace {

// A stream on `device` whose rows are `width` cells wide; column c is named "列c".
RecordStream streamOn(worksheet::OutputDevice& device, RecordStream::RowWidth width) {
    // The width is handed over as a callable and not as a number, so a test can change it or count
    // the calls while the stream lives. The names are built on demand: column 1 gives "列1", the
    // argument textTooLongForLabel expects in its error.
    return RecordStream(device, std::move(width),
                        [](int column) { return "列" + std::to_string(column); });
}

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT
  private slots:
    void recordBytes_data();
    void recordBytes();
    void cursorWrapsAtWidthThree();
    void widthIsAskedAtEveryAdvance();
    void textTooLongForLabel();
    void fileWritesThrough();
};

void TestRecords::recordBytes_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArrayList>("expected");  // the writes, in order, as hex
    // The values must be streamed in the order of the addColumn calls above, since QtTest matches
    // them by position and type. Each op uses just the arguments it needs; the others are given as
    // zero or empty.
    auto add = [](const char* name, const char* op, QByteArray text, qint64 i, double d, int row,
                  int column, QByteArrayList hex) {
        QTest::newRow(name) << QString(op) << text << i << d << row << column << hex;
    };
    add("BOF", "bof", {}, 0, 0, 0, 0, {"090808000000100000000000"});
    add("EOF", "eof", {}, 0, 0, 0, 0, {"0a000000"});
    add("empty text: head only", "text", "", 0, 0, 0, 0, {"040208000000000000000000"});
    // The head reads low byte first: type 0x0204, body length 0x000c, row, column, two zero bytes,
    // text length 4. The body length is 8 + 4 = 12, as it counts the 8 head bytes after itself and
    // the text.
    add("two GBK characters", "text", QByteArray::fromHex("c3fbb4ce"), 0, 0, 0, 0,
        {"04020c000000000000000400", "c3fbb4ce"});
    add("row and column low byte first", "text", "A", 0, 0, 0x1234, 0x0056,
        {"040209003412560000000100", "41"});
    add("last row and column", "text", "", 0, 0, 65535, 65535, {"04020800ffffffff00000000"});
    // An RK payload is the integer shifted left by two bits with 2 added: 1 gives 4 + 2 = 6. The
    // body length 10 is the 6 remaining head bytes and the 4 payload bytes.
    add("integer 1", "int", {}, 1, 0, 0, 0, {"7e020a00000000000000", "06000000"});
    add("integer 0", "int", {}, 0, 0, 3, 1, {"7e020a00030001000000", "02000000"});
    add("integer -1", "int", {}, -1, 0, 0, 0, {"7e020a00000000000000", "feffffff"});
    // The shift leaves 30 bits for a signed integer, so 2^29 - 1 is the top: it becomes
    // 0x7ffffffe, and one more would run into the sign bit. From there on the cell is a NUMBER
    // with an 8-byte double.
    add("largest RK integer", "int", {}, 536870911, 0, 0, 0, {"7e020a00000000000000", "feffff7f"});
    add("smallest RK integer", "int", {}, -536870912, 0, 0, 0,
        {"7e020a00000000000000", "02000080"});
    add("integer above RK range as NUMBER", "int", {}, 536870912, 0, 0, 0,
        {"03020e00000000000000", "000000000000c041"});
    add("integer below RK range as NUMBER", "int", {}, -536870913, 0, 0, 0,
        {"03020e00000000000000", "000080000000c0c1"});
    add("smallest 32-bit integer as NUMBER", "int", {}, std::numeric_limits<qint32>::min(), 0, 0, 0,
        {"03020e00000000000000", "000000000000e0c1"});
    add("float 0.5", "float", {}, 0, 0.5, 0, 0, {"03020e00000000000000", "000000000000e03f"});
    add("float at row 2 column 1", "float", {}, 0, 1234.5, 2, 1,
        {"03020e00020001000000", "00000000004a9340"});
}

void TestRecords::recordBytes() {
    QFETCH(QString, op);
    QFETCH(QByteArray, text);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArrayList, expected);

    RecordingDevice device;
    // Column 65535 is the last of a row this wide, so the extreme addresses of the table lie
    // inside the row.
    RecordStream stream = streamOn(device, [] { return 65536; });
    stream.cursor().row = static_cast<std::uint16_t>(row);
    stream.cursor().column = static_cast<std::uint16_t>(column);
    if (op == "bof") stream.WriteBof();
    if (op == "eof") stream.WriteEof();
    if (op == "text")
        stream.PutTextCell(std::string_view(text.constData(), std::size_t(text.size())));
    if (op == "int") stream.PutIntegerCell(static_cast<std::int32_t>(integer));
    if (op == "float") stream.PutFloatCell(real);

    // The list of writes is compared, not the joined bytes, so a cell whose head and payload were
    // merged into one write would fail. Going through hex on both sides makes a mismatch readable.
    QByteArrayList got;
    for (const QByteArray& w : device.writes) got << w.toHex();
    QByteArrayList want;
    for (const QByteArray& h : expected) want << QByteArray::fromHex(h).toHex();
    QCOMPARE(got, want);
}

void TestRecords::cursorWrapsAtWidthThree() {
    RecordingDevice device;
    RecordStream stream = streamOn(device, [] { return 3; });
    stream.PutTextCell("a");
    stream.PutIntegerCell(1);
    stream.PutFloatCell(2.0);
    stream.PutTextCell("");
    stream.PutIntegerCell(3);
    stream.PutFloatCell(4.0);
    stream.PutIntegerCell(5);
    QList<QPair<int, int>> cells;
    for (const QByteArray& w : device.writes) {
        // Cell heads are 10 or 12 bytes and the payloads here at most 8, so size tells them apart.
        // That holds while the texts stay under 10 bytes and no BOF, itself 12 bytes, is written.
        if (w.size() < 10) continue;  // a payload
        // The casts to quint8 stop a byte of 0x80 or more from being sign-extended where char is
        // signed.
        cells << qMakePair(static_cast<quint8>(w[4]) | static_cast<quint8>(w[5]) << 8,
                           static_cast<quint8>(w[6]) | static_cast<quint8>(w[7]) << 8);
    }
    const QList<QPair<int, int>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    QCOMPARE(cells, expected);
    QCOMPARE(int(stream.cursor().row), 2);
    QCOMPARE(int(stream.cursor().column), 1);
}

void TestRecords::widthIsAskedAtEveryAdvance() {
    RecordingDevice device;
    int width = 2;
    int asked = 0;
    RecordStream stream = streamOn(device, [&] {
        ++asked;
        return width;
    });
    stream.PutIntegerCell(0);  // at (0,0); the cursor moves to (0,1)
    width = 1;                 // a width kept from before would wrap after the next cell
    stream.PutIntegerCell(0);  // at (0,1); column 1 is not the last of a width-1 row: (0,2)
    // Two cells, two questions: building the stream asks nothing. The wrap tests for the last
    // column exactly, so a cursor already beyond it moves on to column 2.
    QCOMPARE(asked, 2);
    QCOMPARE(int(stream.cursor().row), 0);
    QCOMPARE(int(stream.cursor().column), 2);
    stream.AdvanceCell();
    QCOMPARE(asked, 3);
}

void TestRecords::textTooLongForLabel() {
    RecordingDevice device;
    RecordStream stream = streamOn(device, [] { return 10; });
    // 65527 is the longest text because the 16-bit body length also counts 8 head bytes: 65527 + 8
    // = 65535, the ffff in the head below. One byte more would need 65536.
    const std::string longest(65527, 'x');
    stream.PutTextCell(longest);
    QCOMPARE(device.writes.size(), 2);
    QCOMPARE(device.writes[0].toHex(), QByteArray("0402ffff000000000000f7ff"));
    QCOMPARE(device.writes[1].size(), 65527);
    try {
        stream.PutTextCell(std::string(65528, 'x'));
        QFAIL("a text too long for a LABEL record was taken");
    } catch (const worksheet::WorksheetError& e) {
        // The error names the column the cell was meant for.
        QCOMPARE(e.code(), worksheet::ErrorCode::TextTooLong);
        QCOMPARE(e.arguments(), std::vector<std::string>{"列1"});
    }
    QCOMPARE(device.writes.size(), 2);  // nothing of the refused cell was written
    // The cursor stays on the refused cell; it moves on after a cell is written.
    QCOMPARE(int(stream.cursor().column), 1);
}

void TestRecords::fileWritesThrough() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("through.xls");
    worksheet::ReplacementFile file(path.toStdString(), {});
    // Taken now because newFilePath() is empty after complete(), and the check that the hidden
    // file has gone still needs the name.
    const QString hidden = QString::fromStdString(file.newFilePath());
    QCOMPARE(QFileInfo(hidden).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(QFileInfo(hidden).fileName().startsWith(".through.xls."));
    RecordStream stream = streamOn(file, [] { return 2; });
    stream.WriteBof();
    // A fresh QFileInfo is made for each check, since one object caches the size it has read.
    QCOMPARE(QFileInfo(hidden).size(), 12);  // on disk at once: no buffer in between
    stream.PutTextCell("ab");
    QCOMPARE(QFileInfo(hidden).size(), 12 + 14);
    QVERIFY(!QFileInfo::exists(path));  // the chosen name only once the file is complete
    stream.WriteEof();
    file.complete();
    QVERIFY(!QFileInfo::exists(hidden));
    QCOMPARE(QFileInfo(path).size(), 12 + 14 + 4);
    QCOMPARE(file.newFilePath(), std::string());
    // The stream still refers to the file, so a late write has to raise an error and not be lost
    // silently.
    QVERIFY_THROWS_EXCEPTION(worksheet::WorksheetError, stream.WriteEof());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
