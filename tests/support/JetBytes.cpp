/*
 * Reads and writes little-endian numbers in a byte array, and masks a password the way page 0
 * holds it. The 32-bit functions are built on the 16-bit ones, so u16 and put16 decide the byte
 * order. No offset is checked here: callers must stay inside the array.
 */
#include "support/JetBytes.h"

#include <cmath>
#include <cstring>

namespace testsupport {

// The cast keeps 0xff at 255; as a signed char it would be -1 and its sign bits would spoil the OR
// in u16.
int u8(const QByteArray& b, int at) { return static_cast<unsigned char>(b[at]); }

int u16(const QByteArray& b, int at) { return u8(b, at) | (u8(b, at + 1) << 8); }

quint32 u32(const QByteArray& b, int at) {
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

void put16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray& b, int at, quint32 v) {
    put16(b, at, int(v & 0xffff));
    put16(b, at + 2, int(v >> 16));
}

int pageCount(const QByteArray& b) { return int(b.size() / kJetPageSize); }

void fillPage(QByteArray& b, int page, char fill) {
    b.replace(page * kJetPageSize, kJetPageSize, QByteArray(kJetPageSize, fill));
}

QByteArray utf16le(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

void maskPassword(unsigned char* page, const QString& password) {
    // The mask is the creation date's whole days as a 32-bit number, its bytes repeated; a date
    // beyond 32 bits gives the nearest 32-bit number, one that is not a number gives 0.
    double created = 0;
    std::memcpy(&created, page + kJetCreationDateAt, sizeof created);
    double whole = std::isnan(created) ? 0 : std::trunc(created);
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    if (whole > 2147483647.0) whole = 2147483647.0;
    if (whole < -2147483648.0) whole = -2147483648.0;
    const auto mask = static_cast<quint32>(static_cast<qint32>(whole));
    const QByteArray plain = utf16le(password).leftJustified(kJetPasswordBytes, '\0', true);
    // Day 36526 is 0x8EAE, so the bytes are XORed with AE 8E 00 00 in turn.
    for (int i = 0; i < kJetPasswordBytes; ++i)
        page[kJetPasswordAt + i] =
            static_cast<unsigned char>(plain[i] ^ char(mask >> (8 * (i % 4))));
}

}  // namespace testsupport
