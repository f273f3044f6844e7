#pragma once
// Where the structures of a Jet 4.0 file lie: page headers, table definitions and their column
// entries, row offsets, the parts of each row, memo headers, long-value chains and usage maps.
// Read from the bytes alone, without libmdb, so that the mutation test knows which bytes it
// changes: a structure a reader can check, or a row's data that no reader can tell from others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mutation {

enum class ByteClass : std::uint8_t {
    Other,      // index pages, page maps, unreached rows: nothing a scan should depend on
    Structure,  // a header, count, offset, pointer, definition or map
    Data,       // a user row's field bytes, null mask or long-value contents
    Free,       // a data page's free space or a deleted row: no reader may look at it
    Name,       // the characters of a column name in a table definition
};

// One structural field: `width` bytes at `offset`, named like "tdef.num_cols".
struct Field {
    std::size_t offset = 0;
    std::size_t width = 0;
    std::string label;
};

// A row of the catalog (MSysObjects, defined on page 2): where the fields lie that name an
// object, give its type and its flags.
struct CatalogRow {
    std::size_t nameAt = 0;  // the Name field's bytes (its text as stored)
    std::size_t nameLength = 0;
    std::size_t nameEndEntry = 0;  // the offset-table entry where Name ends (16 bits)
    std::size_t nullMaskByte = 0;  // Name's bit of the null mask (set: a value)
    unsigned nullMaskBit = 0;
    std::size_t typeAt = 0;   // 16 bits
    std::size_t flagsAt = 0;  // 32 bits
    int type = 0;             // 1: a table
};

struct Layout {
    std::size_t pageSize = 4096;
    std::size_t pageCount = 0;
    std::vector<ByteClass> classes;        // one per byte of the file
    std::vector<Field> fields;             // every structural field found
    std::vector<std::size_t> dataBytes;    // offsets of the Data bytes, ascending
    std::vector<std::size_t> nameBytes;    // offsets of the Name bytes, ascending
    std::vector<std::uint32_t> tdefPages;  // first pages of table definitions
    std::vector<std::uint32_t> dataPages;  // data pages of tables
    std::vector<std::uint32_t> lvalPages;  // long-value pages
    std::vector<CatalogRow> catalogRows;   // the catalog's rows, in page order
};

// The layout of an undamaged Jet 4.0 file.
Layout describeJet4(const std::string& file);

}  // namespace mutation
