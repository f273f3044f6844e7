#include "data/jet/JetDefinition.h"

#include <algorithm>
#include <utility>

#include "data/jet/JetNumbers.h"

namespace data::jet {

using values::JetType;

namespace {

constexpr int kMostDigits = 28;

// The stored size of a value of a fixed-size type; 0 for a type whose size the column gives.
unsigned fixedSizeOf(JetType type) {
    switch (type) {
        case JetType::Byte:
            return 1;
        case JetType::Int:
            return 2;
        case JetType::Long:
        case JetType::Float:
            return 4;
        case JetType::Money:
        case JetType::Double:
        case JetType::DateTime:
            return 8;
        case JetType::Guid:
            return 16;
        case JetType::Numeric:
            return 17;
        default:
            return 0;
    }
}

}  // namespace

std::optional<JetType> jetTypeOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
            return JetType::Boolean;
        case MDB_BYTE:
            return JetType::Byte;
        case MDB_INT:
            return JetType::Int;
        case MDB_LONGINT:
            return JetType::Long;
        case MDB_MONEY:
            return JetType::Money;
        case MDB_FLOAT:
            return JetType::Float;
        case MDB_DOUBLE:
            return JetType::Double;
        case MDB_DATETIME:
            return JetType::DateTime;
        case MDB_BINARY:
            return JetType::Binary;
        case MDB_TEXT:
            return JetType::Text;
        case MDB_OLE:
            return JetType::Ole;
        case MDB_MEMO:
            return JetType::Memo;
        case MDB_REPID:
            return JetType::Guid;
        case MDB_NUMERIC:
            return JetType::Numeric;
        default:
            return std::nullopt;
    }
}

std::optional<ColumnPlace> placeOf(const JetFormat& format, const MdbColumn& c, JetType type) {
    ColumnPlace place;
    place.fixed = c.is_fixed != 0;
    place.number = static_cast<unsigned>(c.col_num);
    place.varNumber = c.var_col_num;
    if (c.col_size < 0) return std::nullopt;
    const auto size = static_cast<unsigned>(c.col_size);
    const unsigned typeSize = fixedSizeOf(type);
    const bool longValue = type == JetType::Memo || type == JetType::Ole;
    // Jet keeps at most 28 digits, and no more decimals than digits.
    if (type == JetType::Numeric &&
        (c.col_scale < 1 || c.col_scale > kMostDigits || c.col_prec > c.col_scale))
        return std::nullopt;
    if (place.fixed) {
        if (longValue) return std::nullopt;
        if (typeSize != 0 && size != typeSize) return std::nullopt;
        if (c.fixed_offset < 0) return std::nullopt;
        place.offset = static_cast<unsigned>(c.fixed_offset);
        place.size = type == JetType::Boolean ? 0 : size;  // a BOOLEAN is its mask bit
        // Jet writes a BOOLEAN with a length of 1 and no place in the fixed area; one that
        // claims fixed bytes was another type.
        if (type == JetType::Boolean && (size > 1 || c.fixed_offset != 0)) return std::nullopt;
        if (place.offset + place.size > format.pageSize) return std::nullopt;
    } else {
        if (type == JetType::Boolean) return std::nullopt;
        // A fixed-size type may be stored as a variable column: each value has its size.
        place.exact = typeSize;
        // Compressed text may carry its two-byte mark on top of the column's length.
        if (type == JetType::Text && size != 0) place.size = size + 2;
        if (type == JetType::Binary) place.size = size;
    }
    return place;
}

bool plausibleName(const char* name) {
    if (name[0] == '\0') return false;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '.' || c == '!' || c == '`' || c == '[' || c == ']')
            return false;
    }
    return true;
}

namespace {

// The real-index count of the definition's first page.
std::size_t realIndexCount(const JetFormat& format, const unsigned char* definition) {
    return readU32(definition + format.definition.realIndexCountOffset);
}

// Where the column names start on the definition's first page.
std::size_t namesStart(const JetFormat& format, const unsigned char* definition, unsigned columns) {
    const JetFormat::Definition& d = format.definition;
    return d.columnsStart + d.realIndexEntrySize * realIndexCount(format, definition) +
           d.columnEntrySize * columns;
}

// Where the column names end on the definition's first page; none when they run on to a
// continuation page.
std::optional<std::size_t> namesEnd(const JetFormat& format, const unsigned char* definition,
                                    unsigned columns) {
    const std::size_t lengthSize = format.definition.nameLengthSize;
    std::size_t at = namesStart(format, definition, columns);
    for (unsigned i = 0; i < columns; ++i) {
        if (at + lengthSize > format.pageSize) return std::nullopt;
        at += lengthSize + readU8OrU16(definition + at, lengthSize);
    }
    if (at > format.pageSize) return std::nullopt;
    return at;
}

}  // namespace

std::vector<std::uint32_t> indexRoots(const JetFormat& format, const unsigned char* definition,
                                      unsigned columns) {
    const JetFormat::Definition& d = format.definition;
    std::vector<std::uint32_t> roots;
    const std::optional<std::size_t> end = namesEnd(format, definition, columns);
    if (!end) return roots;
    const std::size_t realIndexes = realIndexCount(format, definition);
    for (std::size_t i = 0; i < realIndexes; ++i) {
        const std::size_t at = *end + d.realIndexSectionSize * i;
        if (at + d.realIndexSectionSize > format.pageSize) break;
        roots.push_back(readU32(definition + at + d.indexRootOffset));
    }
    return roots;
}

bool nameLengthsPlausible(const JetFormat& format, const unsigned char* definition,
                          unsigned columns) {
    const JetFormat::Definition& d = format.definition;
    const std::size_t realIndexes = realIndexCount(format, definition);
    std::size_t at = namesStart(format, definition, columns);
    for (unsigned i = 0; i < columns; ++i) {
        // On a continuation page: libmdb's reading alone.
        if (at + d.nameLengthSize > format.pageSize) return true;
        const std::size_t length = readU8OrU16(definition + at, d.nameLengthSize);
        if (length == 0 || length % d.nameUnitSize != 0 || length > d.longestName) return false;
        at += d.nameLengthSize + length;
    }
    // The index sections follow the names, each index with at least a one-character name;
    // all of it lies within the definition's length.
    const std::size_t indexes = readU32(definition + d.indexCountOffset);
    const std::size_t end = at + d.realIndexSectionSize * realIndexes +
                            (d.indexSectionSize + d.shortestIndexName) * indexes;
    return end <= readU32(definition + d.lengthOffset);
}

bool entriesAgreeWithTypes(const JetFormat& format, const unsigned char* definition,
                           unsigned columns) {
    const JetFormat::Definition& d = format.definition;
    const std::size_t start =
        d.columnsStart + d.realIndexEntrySize * realIndexCount(format, definition);
    for (unsigned i = 0; i < columns; ++i) {
        const std::size_t at = start + d.columnEntrySize * i;
        if (at + d.columnEntrySize > format.pageSize) break;
        const unsigned type = definition[at];
        const bool compressed = (definition[at + d.entryFlagsOffset] & kCompressedText) != 0;
        if (compressed && type != MDB_TEXT && type != MDB_MEMO) return false;
    }
    return true;
}

bool fixedColumnsApart(const std::vector<ColumnPlace>& places) {
    std::vector<std::pair<unsigned, unsigned>> spans;
    for (const ColumnPlace& p : places)
        if (p.fixed && p.size != 0) spans.emplace_back(p.offset, p.offset + p.size);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return false;
    return true;
}

}  // namespace data::jet
