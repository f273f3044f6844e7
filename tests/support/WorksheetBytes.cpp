/*
 * Takes worksheet files apart at byte level. splitRecords() walks the stream by each record's
 * 4-byte head (type, then length, both little-endian) and leaves the value bytes in the payload,
 * which rkInteger() and numberValue() then decode. openDescriptorCount() stands apart and counts
 * the entries of /proc/self/fd.
 */
#include "support/WorksheetBytes.h"

#include <QFile>
#include <QtTest>

#include <dirent.h>

#include <cstring>

namespace testsupport {
namespace {

quint16 word(const QByteArray& b, int at) {
    // Casting to quint8 first stops a byte of 0x80 or more from being sign-extended; the bytes 04
    // 02 give 0x0204.
    return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}

}  // namespace

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

QList<WorksheetRecord> splitRecords(const QByteArray& bytes) {
    QList<WorksheetRecord> out;
    int at = 0;
    while (at + 4 <= bytes.size()) {
        WorksheetRecord r;
        r.type = word(bytes, at);
        const int length = word(bytes, at + 2);
        if (at + 4 + length > bytes.size()) break;
        const QByteArray data = bytes.mid(at + 4, length);
        const bool cell = r.type == 0x0204 || r.type == 0x027E || r.type == 0x0203;
        if (cell && length >= 6) {
            r.row = word(data, 0);
            r.column = word(data, 2);
            // Row, column and format take 6 bytes; a LABEL has a 2-byte text length after them, so
            // its text starts at 8.
            r.payload = data.mid(r.type == 0x0204 ? 8 : 6);
        } else {
            r.payload = data;
        }
        out.append(r);
        at += 4 + length;
    }
    // Bytes are left over when fewer than 4 remain for a head or a length runs past the end.
    // qFail() does not leave the function, so the whole records are still returned.
    if (at != bytes.size())
        QTest::qFail("cut-off record at the end of the stream", __FILE__, __LINE__);
    return out;
}

qint32 rkInteger(const QByteArray& payload) {
    if (payload.size() != 4) return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(payload[i]);
    // The low two bits are flags, and the signed shift drops them and keeps the sign: 1E 00 00 00
    // is 30, which gives 7.
    return static_cast<qint32>(v) >> 2;
}

double numberValue(const QByteArray& payload) {
    if (payload.size() != 8) return 0;
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<quint8>(payload[i]);
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int openDescriptorCount() {
    // The listing itself holds one descriptor open while it runs; that one is the same each time.
    DIR* dir = ::opendir("/proc/self/fd");
    // -1 cannot be mistaken for a count.
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count;
}

}  // namespace testsupport
