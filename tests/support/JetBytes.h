#pragma once
// The bytes of a Jet 4.0 file as the tests read and change them, laid out as the format lays
// them out: 4096-byte pages, little-endian words, and the fields of page 0 that the tests
// change. These are the tests' own, written from the format, not the reader's constants.
#include <QByteArray>
#include <QString>

namespace testsupport {

constexpr int kJetPageSize = 4096;

// Page 0. The engine's name ("Standard Jet DB") at 4 and the version byte (0 Jet 3, 1 Jet 4)
// lie in the open; the 40 password bytes and the creation date (a double, days since
// 1899-12-30) lie in the masked part and are given where they are once it is unmasked.
constexpr int kJetSignatureAt = 0x04;
constexpr int kJetVersionAt = 0x14;
constexpr int kJetPasswordAt = 0x42;
constexpr int kJetPasswordBytes = 40;
constexpr int kJetCreationDateAt = 0x72;

// The byte, the 16-bit and the 32-bit little-endian word at `at`.
int u8(const QByteArray& b, int at);
int u16(const QByteArray& b, int at);
quint32 u32(const QByteArray& b, int at);
// Writes the low 16 bits of `v`, or all 32 of them, at `at`.
void put16(QByteArray& b, int at, int v);
void put32(QByteArray& b, int at, quint32 v);

// The number of whole pages in the file.
int pageCount(const QByteArray& b);
// Page `page` made all `fill`.
void fillPage(QByteArray& b, int page, char fill);

// The UTF-16LE bytes of a text, as Jet stores text that is not compressed.
QByteArray utf16le(const QString& s);

// Writes `password` (at most 20 UTF-16 units, the rest zero) into the password bytes of an
// unmasked page 0, masked with the creation date that page holds: the inverse of the reader's
// decoding.
void maskPassword(unsigned char* unmaskedPage0, const QString& password);

}  // namespace testsupport
