#pragma once
// How one version of the Jet file format lays out its pages: the page size and where the fields
// of page 0, of data pages, of table definitions and of stored rows lie. One descriptor is chosen
// by page 0's version byte when the header is read, and every part of the reader that looks at
// the file's bytes reads through it. What every version shares (page types, the slot flags, the
// shape of pointers and long-value headers) stays beside the code that reads it.
#include <cstddef>

namespace data::jet {

struct JetFormat {
    unsigned version = 0;      // page 0's version byte (0x14) for this format
    std::size_t pageSize = 0;  // bytes of every page, page 0 included

    // Page 0: the fields under the header's key stream.
    struct Header {
        std::size_t maskedStart = 0;  // the key stream covers maskedLength bytes from here
        std::size_t maskedLength = 0;
        std::size_t passwordOffset = 0;  // the stored password, passwordLength bytes
        std::size_t passwordLength = 0;
        std::size_t creationDateOffset = 0;  // a day number (double); the password's mask
        std::size_t pageKeyOffset = 0;       // the key of every later page (32 bits)
    } header;

    // A data page, of table rows or of long-value rows.
    struct DataPage {
        std::size_t ownerOffset = 0;      // the definition page it belongs to (32 bits)
        std::size_t slotCountOffset = 0;  // the number of row slots (16 bits)
        std::size_t slotTableOffset = 0;  // the slots: one 16-bit word per row
        unsigned rowOffsetMask = 0;       // the bits of a slot that hold its row's offset
    } dataPage;

    // A table definition page.
    struct Definition {
        std::size_t lengthOffset = 0;          // bytes of the whole definition (32 bits)
        std::size_t maxColumnsOffset = 0;      // columns a row may hold (16 bits)
        std::size_t indexCountOffset = 0;      // indexes (32 bits)
        std::size_t realIndexCountOffset = 0;  // real indexes (32 bits)
        std::size_t columnsStart = 0;          // the real-index entries, then the column entries
        std::size_t realIndexEntrySize = 0;
        std::size_t columnEntrySize = 0;
        std::size_t entryFlagsOffset = 0;  // a column entry's second flags byte
        std::size_t nameLengthSize = 0;    // bytes of the length before each column name
        std::size_t nameUnitSize = 0;      // bytes of one code unit of a column name
        std::size_t longestName = 0;       // bytes of the longest column name
        // After the column names: a section per real index, then one per index, then names.
        std::size_t realIndexSectionSize = 0;
        std::size_t indexRootOffset = 0;  // the root page, within a real index's section
        std::size_t indexSectionSize = 0;
        std::size_t shortestIndexName = 0;  // bytes of the shortest index name, its length too
    } definition;

    // An index page: the definition page it belongs to (32 bits).
    std::size_t indexOwnerOffset = 0;
    // A usage-map page: the bytes before its bitmap.
    std::size_t mapPageHeader = 0;

    // A stored row: its column count first, then the fixed columns, the variable columns, the
    // offset table (ending with the variable-column count) and the null mask.
    struct Row {
        std::size_t countSize = 0;   // bytes of the column count and the variable-column count
        std::size_t offsetSize = 0;  // bytes of each entry of the offset table
    } row;
};

// Jet 4.0 (Access 2000 to 2003).
extern const JetFormat kJet4Format;

// The format of a file whose page 0 has this version byte; none for a version this reader
// does not read.
const JetFormat* jetFormatOf(unsigned version);

}  // namespace data::jet
