/*
 * Finds structures by walking the raw bytes: page type first, then the counts and offsets that the
 * page itself holds. Callers usually go from rowsOf or liveRowsOf to varTable and varField. Apart
 * from the page searches, the functions take what the bytes say without checks, so they need
 * undamaged input.
 */
#include "support/JetStructures.h"

#include "support/JetBytes.h"

namespace testsupport {

int definitionPage(const QByteArray& b, quint32 rows, int columns) {
    // The first match wins, so the two counts must be unique to the wanted table.
    for (int p = 3; p < pageCount(b); ++p) {
        const int at = p * kJetPageSize;
        if (u8(b, at) == 2 && u32(b, at + 16) == rows && u16(b, at + 45) == columns) return p;
    }
    return -1;
}

int columnEntry(const QByteArray& b, int page, int i) {
    const int at = page * kJetPageSize;
    // With 2 stored at offset 51, column 3 starts 63 + 24 + 75 = 162 bytes into the page.
    return at + 63 + 12 * int(u32(b, at + 51)) + 25 * i;
}

int lastNameLength(const QByteArray& b, int page) {
    const int columns = u16(b, page * kJetPageSize + 45);
    // The entry one past the last column is where the names begin, each a 16-bit byte length and
    // its text.
    int at = columnEntry(b, page, columns);
    for (int i = 0; i + 1 < columns; ++i) at += 2 + u16(b, at);
    return at;
}

bool swapPages(QByteArray& b, int p, int q) {
    if (p < 0 || q < 0 || p == q) return false;
    const QByteArray first = b.mid(p * kJetPageSize, kJetPageSize);
    b.replace(p * kJetPageSize, kJetPageSize, b.mid(q * kJetPageSize, kJetPageSize));
    b.replace(q * kJetPageSize, kJetPageSize, first);
    return true;
}

std::vector<Row> rowsOf(const QByteArray& b, quint32 owner) {
    std::vector<Row> rows;
    for (int p = 1; p < pageCount(b); ++p) {
        const int at = p * kJetPageSize;
        if (u8(b, at) != 1 || u32(b, at + 4) != owner) continue;
        const int count = u16(b, at + 12);
        for (int s = 0; s < count; ++s) {
            Row r;
            r.page = p;
            r.slot = s;
            r.slotAt = at + 14 + 2 * s;
            const int word = u16(b, r.slotAt);
            r.flags = word & 0xc000;
            // Rows fill the page from its end downwards, so each ends where the previous slot's
            // begins: slot 0 at 4000 has 96 bytes, slot 1 at 3900 has 100.
            const int end = s == 0 ? kJetPageSize : (u16(b, r.slotAt - 2) & 0x1fff);
            r.at = at + (word & 0x1fff);
            r.length = end - (word & 0x1fff);
            rows.push_back(r);
        }
    }
    return rows;
}

std::vector<Row> liveRowsOf(const QByteArray& b, quint32 owner) {
    std::vector<Row> live;
    for (const Row& r : rowsOf(b, owner))
        if (r.flags == 0) live.push_back(r);
    return live;
}

VarTable varTable(const QByteArray& b, const Row& r) {
    VarTable t;
    // The row starts with its column count and ends with one mask bit per column; 10 columns take
    // 2 bytes.
    t.maskSize = (u16(b, r.at) + 7) / 8;
    t.countAt = r.at + r.length - t.maskSize - 2;
    t.count = u16(b, t.countAt);
    return t;
}

QPair<int, int> varField(const QByteArray& b, const Row& r, int v) {
    const VarTable t = varTable(b, r);
    const int from = u16(b, t.entryAt(v));
    const int to = u16(b, t.entryAt(v + 1));
    return {r.at + from, to - from};
}

int longValueRow(const QByteArray& b, quint32 pointer) {
    // Pointer 0x12305 is page 0x123 (291), slot 5, whose slot word lies 24 bytes into the page.
    const int page = int(pointer >> 8);
    const int slot = int(pointer & 0xff);
    return page * kJetPageSize + (u16(b, page * kJetPageSize + 14 + 2 * slot) & 0x1fff);
}

}  // namespace testsupport
