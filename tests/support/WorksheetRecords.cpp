/*
 * Splits a record stream and decodes the numbers in its cells. splitRecordStream() does the
 * walking and reports a cut-off end through `whole`, without touching the test's result;
 * splitRecords() wraps it and fails the test instead. rkInteger() and numberValue() take the
 * payload that the split leaves after a cell's head.
 */
#include "support/WorksheetRecords.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace testsupport {
namespace {

quint16 word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

}  // namespace

WorksheetStream splitRecordStream(const QByteArray& bytes) {
    WorksheetStream stream;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        WorksheetRecord r;
        r.type = word(bytes, at);
        const quint16 length = word(bytes, at + 2);
        // A record that claims more bytes than remain is not stored, and `at` stays at its head,
        // which makes `whole` false below.
        if (at + 4 + length > bytes.size()) break;
        r.data = bytes.mid(at + 4, length);
        const bool cell = r.type == LabelRecord || r.type == RkRecord || r.type == NumberRecord;
        if (cell && length >= 6) {
            r.row = word(r.data, 0);
            r.column = word(r.data, 2);
            // A LABEL's text follows row, column, format and text length, 2 bytes each; the other
            // cells have no text length. A LABEL shorter than 8 bytes gets an empty payload.
            r.payload = r.data.mid(r.type == LabelRecord ? 8 : 6);
        } else {
            r.payload = r.data;
        }
        stream.records.append(r);
        // The 4 bytes of the head keep the loop moving even when the length is 0.
        at += 4 + length;
    }
    // An empty stream counts as whole, with no records.
    stream.whole = at == bytes.size();
    return stream;
}

QList<WorksheetRecord> splitRecords(const QByteArray& bytes) {
    const WorksheetStream stream = splitRecordStream(bytes);
    if (!stream.whole) QTest::qFail("cut-off record at the end of the stream", __FILE__, __LINE__);
    return stream.records;
}

qint32 rkInteger(const QByteArray& payload) {
    // A payload of the wrong size gives 0, the same as a stored zero, so callers that care must
    // check the size.
    if (payload.size() != 4) return 0;
    return static_cast<qint32>(
               qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(payload.constData()))) >>
           2;
}

double numberValue(const QByteArray& payload) {
    if (payload.size() != 8) return 0;
    const quint64 bits =
        qFromLittleEndian<quint64>(reinterpret_cast<const uchar*>(payload.constData()));
    double d = 0;
    // Copies the bit pattern rather than converting the number: 0x3FF0000000000000 becomes 1.0.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace testsupport
