// The tests' worksheet reader against record streams made here byte by byte: the splitter, and
// the grid of cells built on it, for whole, damaged and unusual streams.
#include <QtTest>

#include <QtEndian>

#include <cstring>

#include "resultset/Cp936.h"
#include "support/WorksheetCells.h"
#include "support/WorksheetRecords.h"

using namespace testsupport;

namespace {

// Only the low 16 bits of the value are kept, the low byte first.
QByteArray le16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

// A record is a head of four bytes, type and data length, followed by the data. An EOF record has
// no data and is therefore exactly four bytes long, which the cut-off rows below count on.
QByteArray record(int type, const QByteArray& data) {
    return le16(type) + le16(int(data.size())) + data;
}

// Six bytes open a cell's data: row, column and a third field that is zero here.
QByteArray cellHead(int row, int column) { return le16(row) + le16(column) + le16(0); }

QByteArray bof() { return record(BofRecord, QByteArray::fromHex("0000100000000000")); }
QByteArray eof() { return record(EofRecord, QByteArray()); }

// The length field counts the bytes of the CP936 text, not its characters: "名次" has two characters
// and a length of 4, so the data is 6 + 2 + 4 = 12 bytes.
QByteArray label(int row, int column, const char* utf8) {
    const QByteArray text = QByteArray::fromStdString(resultset::toCp936(utf8));
    return record(LabelRecord, cellHead(row, column) + le16(int(text.size())) + text);
}

// An RK cell holding an integer, or with `flags` other than 2 a scaled or real number.
QByteArray rk(int row, int column, qint32 value, int flags = 2) {
    QByteArray b(4, '\0');
    // The integer sits above two flag bits: 7 with flags 2 becomes 7 * 4 + 2 = 30, and -3 becomes
    // 0xFFFFFFF6. The cast to unsigned comes before the shift so that negative values shift by
    // plain bit rules. Thirty bits are left for the number.
    qToLittleEndian<quint32>((quint32(value) << 2) | quint32(flags), b.data());
    return record(RkRecord, cellHead(row, column) + b);
}

// The bit pattern of the double is copied into an integer of the same size, so that its bytes can
// be put in little-endian order on any host.
QByteArray number(int row, int column, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(bits, b.data());
    return record(NumberRecord, cellHead(row, column) + b);
}

// The sheet in short: its flags and counts, then its rows ("t:" text, "i:" integer, "d:"
// double, "-" no cell), cells joined by ",", rows by ";".
QString summary(const WorksheetCells& sheet) {
    // A row without cells adds an empty text, so it shows only as the semicolon next to it.
    // Doubles are printed with 17 significant digits, enough to tell any two of them apart.
    QStringList rows;
    for (const QList<QVariant>& row : sheet.rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            if (!v.isValid())
                cells << QStringLiteral("-");
            else if (v.typeId() == QMetaType::QString)
                cells << QStringLiteral("t:") + v.toString();
            else if (v.typeId() == QMetaType::Int)
                cells << QStringLiteral("i:") + v.toString();
            else
                cells << QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
        }
        rows << cells.join(QLatin1Char(','));
    }
    return QStringLiteral("readable=%1 bof=%2 eof=%3 unknown=%4 duplicates=%5 | %6")
        .arg(sheet.readable)
        .arg(sheet.startsWithBof)
        .arg(sheet.endsWithEof)
        .arg(sheet.unknownRecords)
        .arg(sheet.duplicateCells)
        .arg(rows.join(QLatin1Char(';')));
}

}  // namespace

class TestWorksheetReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Each call truncates and rewrites the same file, so nothing of an earlier row remains. When
    // the file cannot be opened the result is a default WorksheetCells.
    WorksheetCells readBytes(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("sheet.xls"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return WorksheetCells();
        file.write(bytes);
        // Closing flushes the buffered bytes, which must be in the file before the reader opens it
        // by its path.
        file.close();
        return readWorksheetCells(path);
    }

  private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void cells_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every cell kind")
            << bof() + label(0, 0, "名次") + label(0, 1, "") + rk(1, 0, 7) + rk(1, 1, -3) +
                   number(1, 2, 1234.5678) + eof()
            << "readable=1 bof=1 eof=1 unknown=0 duplicates=0 | "
               "t:名次,t:;i:7,i:-3,d:1234.5678";
        // These are the ends of the signed 30-bit range, 2^29 - 1 and -2^29, the largest values
        // that survive the shift in rk().
        QTest::newRow("RK extremes") << bof() + rk(0, 0, 536870911) + rk(0, 1, -536870912) + eof()
                                     << "readable=1 bof=1 eof=1 unknown=0 duplicates=0 | "
                                        "i:536870911,i:-536870912";
        // The only cell is at row 2, column 3: two empty rows come before it, and three missing
        // cells stand in its own row.
        QTest::newRow("gaps") << bof() + rk(2, 3, 1) + eof()
                              << "readable=1 bof=1 eof=1 unknown=0 duplicates=0 | ;;-,-,-,i:1";
        // The later cell wins, even with another type, and the clash is counted once.
        QTest::newRow("a cell written twice") << bof() + rk(0, 0, 1) + label(0, 0, "二") + eof()
                                              << "readable=1 bof=1 eof=1 unknown=0 duplicates=1 | "
                                                 "t:二";
        // The three unknown records are the type 0x0208 and two RK cells whose flags are not those
        // of a plain integer. None of them puts a cell in the grid.
        QTest::newRow("other records") << bof() + record(0x0208, QByteArray(16, '\0')) +
                                              rk(0, 0, 5, 3) + rk(0, 1, 5, 0) + eof()
                                       << "readable=1 bof=1 eof=1 unknown=3 duplicates=0 | ";
        // The length field promises 5 bytes while only 2 follow. The record itself is whole, so
        // the stream stays readable and just this label counts as unknown.
        QTest::newRow("label whose length disagrees")
            << bof() + record(LabelRecord, cellHead(0, 0) + le16(5) + "ab") + eof()
            << "readable=1 bof=1 eof=1 unknown=1 duplicates=0 | ";
        // Three bytes are less than a record head. The stream is reported as unreadable, but the
        // cell read before the cut is kept.
        QTest::newRow("last record cut off") << bof() + rk(0, 0, 1) + eof().left(3)
                                             << "readable=0 bof=1 eof=0 unknown=0 duplicates=0 | "
                                                "i:1";
        // An RK record takes 4 + 6 + 4 = 14 bytes. Nine of them end inside the cell head, so no
        // cell comes out.
        QTest::newRow("cell cut off")
            << bof() + rk(0, 0, 1).left(9) << "readable=0 bof=1 eof=0 unknown=0 duplicates=0 | ";
        // Two bytes cannot hold a record head, so the stream is not whole. It also no longer
        // counts as ending with EOF, though an EOF record is there.
        QTest::newRow("bytes after the end") << bof() + eof() + QByteArray(2, '\0')
                                             << "readable=0 bof=1 eof=0 unknown=0 duplicates=0 | ";
        // Readable means only that the records are whole. A missing start or end is told by its
        // own flag, here and in the next two rows.
        QTest::newRow("no end") << bof() + rk(0, 0, 1)
                                << "readable=1 bof=1 eof=0 unknown=0 duplicates=0 | i:1";
        QTest::newRow("no start") << rk(0, 0, 1) + eof()
                                  << "readable=1 bof=0 eof=1 unknown=0 duplicates=0 | i:1";
        QTest::newRow("empty file")
            << QByteArray() << "readable=1 bof=0 eof=0 unknown=0 duplicates=0 | ";
    }
    void cells() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(summary(readBytes(bytes)), expected);
    }

    void missingFileIsUnreadable() {
        const WorksheetCells sheet = readWorksheetCells(dir_.filePath(QStringLiteral("none.xls")));
        QVERIFY(!sheet.readable);
        QVERIFY(!sheet.startsWithBof);
        QVERIFY(sheet.rows.isEmpty());
    }

    // The splitter gives each record's type, place and payload, in stream order.
    void records() {
        const QByteArray bytes =
            bof() + label(3, 4, "鸽") + rk(5, 6, -9) + number(7, 8, -0.5) + eof();
        const WorksheetStream stream = splitRecordStream(bytes);
        QVERIFY(stream.whole);
        QCOMPARE(stream.records.size(), 5);
        const WorksheetRecord& text = stream.records[1];
        QCOMPARE(int(text.type), int(LabelRecord));
        QCOMPARE(int(text.row), 3);
        QCOMPARE(int(text.column), 4);
        QCOMPARE(text.payload, QByteArray::fromStdString(resultset::toCp936("鸽")));
        // The data keeps the cell head and the length field, 6 + 2 bytes, while the payload is the
        // text alone.
        QCOMPARE(text.data.size(), 8 + text.payload.size());
        // Undoes the shift of rk() and has to bring back the sign as well.
        QCOMPARE(rkInteger(stream.records[2].payload), -9);
        QCOMPARE(int(stream.records[2].column), 6);
        QCOMPARE(numberValue(stream.records[3].payload), -0.5);
        QCOMPARE(int(stream.records[4].type), int(EofRecord));
        QVERIFY(stream.records[4].payload.isEmpty());
        // The variant that returns only the list checks for itself that the stream is whole, so it
        // can be used directly in a test.
        QCOMPARE(splitRecords(bytes).size(), 5);
    }

    void cutStreamFailsTheTest() {
        // Seven bytes hold the record's head and three of its ten data bytes, so the cut is in the
        // data and not in the head.
        const QByteArray bytes = bof() + rk(0, 0, 1).left(7);
        QVERIFY(!splitRecordStream(bytes).whole);
        QEXPECT_FAIL("", "a cut-off record fails the test that splits the stream", Continue);
        // The verification inside splitRecords fails as expected, yet the whole records before the
        // cut are still returned: here the BOF alone.
        const QList<WorksheetRecord> records = splitRecords(bytes);
        QCOMPARE(records.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorksheetReader)
#include "tst_worksheetreader.moc"
