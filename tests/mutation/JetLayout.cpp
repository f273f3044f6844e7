/*
 * Sorts the bytes of a database file of 4096-byte pages into classes and lists its labelled
 * fields. The header comes first; the table definitions are then read into tables_, which the data
 * page step needs to decode rows, and the usage maps are followed last from the definition pages
 * found before. All steps write to the same class array, where a later mark replaces an earlier
 * one, so their order matters. Counts and offsets come from the file itself and are checked
 * against page and row bounds before they are followed.
 */
#include "mutation/JetLayout.h"

#include <algorithm>
#include <map>
#include <set>

namespace mutation {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint8_t kTdefPage = 0x02;
// A row offset entry keeps the offset in its low 13 bits and flags in the top three: 0x4fc0 is
// offset 0x0fc0 with flag 0x4000.
constexpr std::uint32_t kOffsetMask = 0x1fff;
constexpr std::uint16_t kPointerFlag = 0x4000;
constexpr std::uint8_t kMemo = 0x0c;
constexpr std::uint8_t kOle = 0x0b;
constexpr std::uint32_t kCatalogPage = 2;

// A fixed column is found through fixedOffset and length, a variable one through varIndex, which
// selects its entry in the row's offset table.
struct ColumnEntry {
    std::string name;  // ASCII names only (the catalog's); others empty
    std::uint16_t number = 0;
    std::uint8_t type = 0;
    std::uint16_t varIndex = 0;
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0;
    bool fixed = false;
};

// While complete is false, dataRow leaves a row's columns unmarked, as their positions are not all
// known.
struct TableInfo {
    bool system = false;
    bool complete = false;  // every column entry lies on the first page
    std::vector<ColumnEntry> columns;
};

// Keeps a reference to the file's bytes, which must outlive it. run moves the layout out, so an
// object serves for one run.
class Describer {
  public:
    explicit Describer(const std::string& file) : f_(file) {
        // The division drops a partial last page: 10000 bytes count as 2 pages.
        layout_.pageCount = f_.size() / kPage;
        layout_.classes.assign(f_.size(), ByteClass::Other);
    }

    Layout run() {
        header();
        tableDefinitions();
        dataPages();
        usageMaps();
        // The index lists are built last, when no mark can change any more, and come out in
        // ascending order.
        for (std::size_t i = 0; i < layout_.classes.size(); ++i)
            if (layout_.classes[i] == ByteClass::Data)
                layout_.dataBytes.push_back(i);
            else if (layout_.classes[i] == ByteClass::Name)
                layout_.nameBytes.push_back(i);
        return std::move(layout_);
    }

  private:
    // A byte past the end reads as 0, and the cast prevents sign extension. The wider reads are
    // little-endian: bytes 34 12 give 0x1234.
    std::uint32_t u8(std::size_t at) const { return at < f_.size() ? std::uint8_t(f_[at]) : 0; }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u24(std::size_t at) const { return u16(at) | u8(at + 2) << 16; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }

    void mark(std::size_t from, std::size_t to, ByteClass c) {
        to = std::min(to, f_.size());
        for (std::size_t i = from; i < to; ++i) layout_.classes[i] = c;
    }
    // A field is recorded whole or not at all. It also marks its bytes as Structure, so a caller
    // wanting another class there must mark them afterwards.
    void field(std::size_t at, std::size_t width, const std::string& label) {
        if (at + width > f_.size()) return;
        layout_.fields.push_back({at, width, label});
        mark(at, at + width, ByteClass::Structure);
    }

    // Page 0: signature, version, the masked area with the password and the creation date.
    void header() {
        if (f_.size() < kPage) return;
        field(0x04, 4, "header.signature");
        field(0x14, 1, "header.version");
        for (std::size_t at = 0x42; at < 0x42 + 40; at += 2) field(at, 2, "header.password");
        field(0x72, 8, "header.created");
        // The rest of the masked area, the password and the creation date aside.
        for (std::size_t at = 0x18; at < 0x98; at += 2)
            if ((at < 0x42 || at >= 0x6a) && (at < 0x72 || at >= 0x7a))
                field(at, 2, "header.masked");
        // Covers the bytes between the fields above that have no label of their own.
        mark(0, 0x98, ByteClass::Structure);
    }

    void tableDefinitions() {
        // Two passes are needed because a continuation page may have a lower number than the page
        // that points to it.
        std::set<std::uint32_t> continuations;
        std::vector<std::uint32_t> tdefs;
        for (std::uint32_t p = 1; p < layout_.pageCount; ++p) {
            if (u8(p * kPage) != kTdefPage) continue;
            tdefs.push_back(p);
            const std::uint32_t next = u32(p * kPage + 4);
            if (next != 0) continuations.insert(next);
        }
        for (std::uint32_t p : tdefs) {
            mark(p * kPage, (p + 1) * kPage, ByteClass::Structure);
            // A continuation page starts no table, so it gets no entry in tables_ and is not
            // parsed as a definition.
            if (continuations.count(p) != 0) {
                field(p * kPage + 4, 4, "tdef.next_page");
                continue;
            }
            layout_.tdefPages.push_back(p);
            tables_[p] = definition(p);
        }
    }

    // The column entries follow a 0x3f-byte head and 12 bytes per real index; the names follow the
    // entries. With 2 indexes and 3 columns, entries start at 63 + 24 = 87 and names at 87 + 75 =
    // 162. An early return leaves complete false but keeps the fields found so far.
    TableInfo definition(std::uint32_t p) {
        const std::size_t b = p * kPage;
        field(b + 0x04, 4, "tdef.next_page");
        field(b + 0x08, 4, "tdef.length");
        field(b + 0x10, 4, "tdef.num_rows");
        field(b + 0x28, 1, "tdef.table_type");
        field(b + 0x29, 2, "tdef.max_cols");
        field(b + 0x2b, 2, "tdef.num_var_cols");
        field(b + 0x2d, 2, "tdef.num_cols");
        field(b + 0x2f, 4, "tdef.num_idx");
        field(b + 0x33, 4, "tdef.num_real_idx");
        field(b + 0x37, 4, "tdef.usage_map");
        field(b + 0x3b, 4, "tdef.free_map");
        TableInfo t;
        t.system = u8(b + 0x28) == 0x53;
        const std::uint32_t numCols = u16(b + 0x2d);
        const std::uint32_t realIdx = u32(b + 0x33);
        // The product below is computed in 32 bits; without this limit a huge count could wrap
        // round to a small, plausible offset.
        if (realIdx > 1000) return t;
        std::size_t at = b + 0x3f + realIdx * 12;
        for (std::uint32_t i = 0; i < numCols; ++i, at += 25) {
            if (at + 25 > b + kPage) return t;
            ColumnEntry c;
            c.type = std::uint8_t(u8(at));
            c.number = std::uint16_t(u16(at + 5));
            c.varIndex = std::uint16_t(u16(at + 7));
            c.fixed = (u8(at + 15) & 0x01) != 0;
            c.fixedOffset = std::uint16_t(u16(at + 21));
            c.length = std::uint16_t(u16(at + 23));
            t.columns.push_back(c);
            field(at + 0, 1, "column.type");
            field(at + 5, 2, "column.number");
            field(at + 7, 2, "column.var_index");
            field(at + 9, 2, "column.row_number");
            field(at + 15, 1, "column.flags");
            field(at + 21, 2, "column.fixed_offset");
            field(at + 23, 2, "column.length");
        }
        for (std::uint32_t i = 0; i < numCols; ++i) {
            if (at + 2 > b + kPage) return t;
            field(at, 2, "column.name_length");
            const std::size_t length = u16(at);
            if (at + 2 + length <= b + kPage) mark(at + 2, at + 2 + length, ByteClass::Name);
            // Names take two bytes per character and the low byte alone is kept, which is enough
            // to recognise the ASCII names catalogRow looks for.
            if (at + 2 + length <= b + kPage && i < t.columns.size())
                for (std::size_t k = 0; k + 1 < length; k += 2)
                    t.columns[i].name += char(u8(at + 2 + k));
            at += 2 + length;
        }
        t.complete = true;
        return t;
    }

    // The bounds [start, end) of row `row` of page `p`, or false when they make no sense.
    bool rowBounds(std::uint32_t p, std::uint32_t row, std::size_t& start, std::size_t& end,
                   std::uint16_t& flags) const {
        const std::size_t b = p * kPage;
        const std::uint32_t count = u16(b + 0x0c);
        if (row >= count) return false;
        const std::uint32_t raw = u16(b + 0x0e + 2 * row);
        flags = std::uint16_t(raw & ~kOffsetMask);
        start = raw & kOffsetMask;
        // Rows are stacked downwards from the page's end, so each ends where the one before it
        // starts. With offsets 0x0fc0 and 0x0f80, row 0 is [4032, 4096) and row 1 is [3968, 4032).
        end = row == 0 ? kPage : (u16(b + 0x0e + 2 * (row - 1)) & kOffsetMask);
        // A row may not be empty or reach into the offset table. After false the output values may
        // already be changed and must not be used.
        if (start < 0x0e + 2 * count || end > kPage || start >= end) return false;
        start += b;
        end += b;
        return true;
    }

    void dataPages() {
        for (std::uint32_t p = 1; p < layout_.pageCount; ++p) {
            const std::size_t b = p * kPage;
            if (u8(b) != kDataPage) continue;
            // The text LVAL in place of an owner page marks a page of long values. Its rows are
            // labelled later, through the memo pointers that lead to them.
            const bool lval = f_.compare(b + 4, 4, "LVAL") == 0;
            const std::string kind = lval ? "lval" : "dpage";
            const std::uint32_t count = u16(b + 0x0c);
            field(b, 1, kind + ".type");
            field(b + 4, 4, kind + ".owner");
            field(b + 0x0c, 2, kind + ".num_rows");
            // The count comes from the file, so the loop also stops where the page ends, after at
            // most 2041 entries.
            for (std::uint32_t r = 0; r < count && 0x0e + 2 * r + 2 <= kPage; ++r)
                field(b + 0x0e + 2 * r, 2, kind + ".row_offset");
            mark(b, b + 0x0e, ByteClass::Structure);
            // Must run before dataRow, which marks the pointer at the start of a moved row as
            // Structure again.
            freeSpace(p, count);
            if (lval) {
                layout_.lvalPages.push_back(p);
                continue;
            }
            const auto owner = tables_.find(u32(b + 4));
            if (owner == tables_.end()) continue;
            layout_.dataPages.push_back(p);
            for (std::uint32_t r = 0; r < count; ++r) dataRow(p, r, owner->second, owner->first);
        }
    }

    // The bytes between the row offsets and the lowest row, and the deleted rows.
    void freeSpace(std::uint32_t p, std::uint32_t count) {
        const std::size_t b = p * kPage;
        // Starting at the page's end makes a page without rows free from 0x0e onwards.
        std::size_t lowest = kPage;
        for (std::uint32_t r = 0; r < count; ++r) {
            std::size_t s = 0;
            std::size_t e = 0;
            std::uint16_t flags = 0;
            // One bad row leaves the lower edge of the rows unknown, so the gap is not marked.
            if (!rowBounds(p, r, s, e, flags)) return;
            lowest = std::min(lowest, s - b);
            if ((flags & kPointerFlag) != 0) mark(s, e, ByteClass::Free);
        }
        if (0x0e + 2 * count < lowest) mark(b + 0x0e + 2 * count, b + lowest, ByteClass::Free);
    }

    // Where the Name, Type and Flags of a catalog row lie.
    void catalogRow(std::size_t s, std::size_t e, std::size_t varCountAt, std::uint32_t varCols,
                    const std::vector<std::uint32_t>& offsets, const TableInfo& t) {
        const ColumnEntry* name = nullptr;
        const ColumnEntry* type = nullptr;
        const ColumnEntry* flags = nullptr;
        for (const ColumnEntry& c : t.columns) {
            if (c.name == "Name") name = &c;
            if (c.name == "Type") type = &c;
            if (c.name == "Flags") flags = &c;
        }
        // The reads below need Name variable and the other two fixed. As offsets holds varCols + 1
        // entries, varIndex + 1 is a valid index too.
        if (name == nullptr || type == nullptr || flags == nullptr || name->fixed || !type->fixed ||
            !flags->fixed || name->varIndex >= varCols)
            return;
        CatalogRow row;
        row.nameAt = s + offsets[name->varIndex];
        const std::size_t end = s + offsets[name->varIndex + 1];
        if (row.nameAt > end || end > e) return;
        row.nameLength = end - row.nameAt;
        // Offset entry i lies 2 * (i + 1) bytes before the variable count. Name ends at entry
        // varIndex + 1, hence the + 2: for varIndex 0 the entry is 4 bytes before the count.
        row.nameEndEntry = varCountAt - 2 * (name->varIndex + 2);
        const std::size_t maskSize = (u16(s) + 7) / 8;
        // The null mask closes the row with one bit per column, lowest bit first: column 9 is bit
        // 1 of mask byte 1.
        row.nullMaskByte = e - maskSize + name->number / 8;
        row.nullMaskBit = name->number % 8u;
        row.typeAt = s + 2 + type->fixedOffset;
        row.flagsAt = s + 2 + flags->fixedOffset;
        if (row.flagsAt + 4 > e || row.typeAt + 2 > e || row.nullMaskByte >= e) return;
        row.type = int(std::int16_t(u16(row.typeAt)));
        layout_.catalogRows.push_back(row);
    }

    // A row holds a 2-byte column count, the fixed columns, the variable data, the offset table in
    // reverse order, a 2-byte variable count and the null mask. The tail is therefore decoded from
    // the end backwards.
    void dataRow(std::uint32_t p, std::uint32_t r, const TableInfo& t, std::uint32_t owner) {
        std::size_t s = 0;
        std::size_t e = 0;
        std::uint16_t flags = 0;
        if (!rowBounds(p, r, s, e, flags)) return;
        // A row flagged 0x4000 is deleted, or moved: then its first 4 bytes point to the row
        // (flagged 0x8000) that holds it now, which is read like any other.
        if ((flags & kPointerFlag) != 0) {
            if (e - s < 4) return;
            field(s, 1, "row.overflow_row");
            field(s + 1, 3, "row.overflow_page");
            return;
        }
        const ByteClass content = t.system ? ByteClass::Structure : ByteClass::Data;
        const std::uint32_t numCols = u16(s);
        const std::size_t maskSize = (numCols + 7) / 8;
        // The least a row can hold is its two counts and the mask; a smaller one would make
        // varCountAt fall before the row's contents.
        if (e - s < 4 + maskSize) return;
        field(s, 2, "row.num_cols");
        mark(e - maskSize, e, content);
        if (!t.complete) return;
        const std::size_t varCountAt = e - maskSize - 2;
        const std::uint32_t varCols = u16(varCountAt);
        field(varCountAt, 2, "row.var_count");
        std::set<std::uint32_t> memoIndexes;
        for (const ColumnEntry& c : t.columns)
            if (!c.fixed && (c.type == kMemo || c.type == kOle)) memoIndexes.insert(c.varIndex);
        std::vector<std::uint32_t> offsets;
        for (std::uint32_t i = 0; i <= varCols; ++i) {
            // With the variable count at byte 97 and two variable columns, the entries are at 95,
            // 93 and 91. A damaged count ends the walk once it reaches the row's start.
            const std::size_t at = varCountAt - 2 * (i + 1);
            if (at < s + 2) return;
            offsets.push_back(u16(at));
            // Entry i ends variable column i - 1 and starts column i (the last one ends them).
            const bool memo = (i > 0 && memoIndexes.count(i - 1) != 0) ||
                              (i < varCols && memoIndexes.count(i) != 0);
            // An offset bordering a memo or OLE column gets the memo label even if it is also the
            // first or last one.
            field(at, 2,
                  memo           ? "row.memo_offset"
                  : i == 0       ? "row.first_var_offset"
                  : i == varCols ? "row.end_of_data"
                                 : "row.var_offset");
        }
        if (owner == kCatalogPage) catalogRow(s, e, varCountAt, varCols, offsets, t);
        for (const ColumnEntry& c : t.columns) {
            if (c.fixed) {
                const std::size_t from = s + 2 + c.fixedOffset;
                if (from + c.length <= e) mark(from, from + c.length, content);
                continue;
            }
            // A row can store fewer variable columns than its table defines; the others have no
            // offsets to read.
            if (c.varIndex >= varCols) continue;
            const std::size_t from = s + offsets[c.varIndex];
            const std::size_t to = s + offsets[c.varIndex + 1];
            if (from > to || to > e) continue;
            // A value too short for the 12-byte header, or one in a system table, is marked as a
            // whole.
            if ((c.type == kMemo || c.type == kOle) && to - from >= 12 && !t.system) {
                memo(from, to);
                continue;
            }
            mark(from, to, content);
        }
    }

    // A memo or OLE field of [from, to): a 12-byte header, then inline data or a pointer.
    void memo(std::size_t from, std::size_t to) {
        field(from, 3, "memo.length");
        field(from + 3, 1, "memo.flags");
        field(from + 4, 1, "memo.pointer_row");
        field(from + 5, 3, "memo.pointer_page");
        field(from + 8, 4, "memo.reserved");
        const std::uint32_t flags = u8(from + 3);
        // Flag 0x80 means the data follows inline. With 0x40 one other row holds all of it, and
        // with neither the data runs through a chain of rows.
        if ((flags & 0x80) != 0) {
            mark(from + 12, to, ByteClass::Data);
            return;
        }
        std::uint32_t row = u8(from + 4);
        std::uint32_t page = u24(from + 5);
        const bool chained = (flags & 0x40) == 0;
        // Page 0 ends the chain, and the hop limit ends one that leads back to itself.
        for (int hop = 0; hop < 1000 && page != 0 && page < layout_.pageCount; ++hop) {
            std::size_t s = 0;
            std::size_t e = 0;
            std::uint16_t rowFlags = 0;
            if (!rowBounds(page, row, s, e, rowFlags)) return;
            if (!chained) {
                mark(s, e, ByteClass::Data);
                return;
            }
            if (e - s < 4) return;
            field(s, 1, "lval.next_row");
            field(s + 1, 3, "lval.next_page");
            // In a chain the first 4 bytes of each row point to the next one; the rest is data.
            mark(s + 4, e, ByteClass::Data);
            row = u8(s);
            page = u24(s + 1);
        }
    }

    // The used-pages and free-pages maps each definition points to.
    void usageMaps() {
        for (std::uint32_t p : layout_.tdefPages) {
            for (std::size_t at : {p * kPage + 0x37, p * kPage + 0x3b}) {
                const std::string kind = at % kPage == 0x37 ? "usage" : "freemap";
                std::size_t s = 0;
                std::size_t e = 0;
                std::uint16_t flags = 0;
                // The pointer's low byte is the row and the upper three are the page: 01 05 00 00
                // means row 1 of page 5.
                const std::uint32_t page = u24(at + 1);
                if (page == 0 || page >= layout_.pageCount || !rowBounds(page, u8(at), s, e, flags))
                    continue;
                mark(s, e, ByteClass::Structure);
                field(s, 1, kind + ".map_type");
                // Map type 0 holds a start page and then a bitmap, so a 69-byte row has 64 bitmap
                // bytes. Any other type is read as a list of 4-byte page numbers.
                if (u8(s) == 0) {
                    field(s + 1, 4, kind + ".start_page");
                    for (std::size_t i = s + 5; i < e; ++i) field(i, 1, kind + ".bitmap");
                } else {
                    for (std::size_t i = s + 1; i + 4 <= e; i += 4) field(i, 4, kind + ".map_page");
                }
            }
        }
    }

    const std::string& f_;
    Layout layout_;
    // Keyed by the definition's first page, the number a data page stores as its owner.
    std::map<std::uint32_t, TableInfo> tables_;
};

}  // namespace

// The temporary Describer ends with this statement, and the caller owns the returned layout.
Layout describeJet4(const std::string& file) { return Describer(file).run(); }

}  // namespace mutation
