#include "data/jet/JetTable.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data/jet/JetHeader.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetUsageMap.h"

namespace data::jet {

using values::JetType;
using values::TableColumn;

namespace {

// Our type for a libmdb column type, or none for a type this reader does not know.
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

// The definition page's layout: the columns a row may hold (a field libmdb does not keep),
// and where the column entries and their names start.
constexpr unsigned char kDefinitionPageType = 0x02;
constexpr std::size_t kMaxColumnsOffset = 41;
constexpr std::size_t kRealIndexCountOffset = 51;
constexpr std::size_t kColumnsStart = 63;
constexpr std::size_t kRealIndexEntrySize = 12;
constexpr std::size_t kColumnEntrySize = 25;
constexpr std::size_t kEntryExtraFlags = 16;
constexpr int kMostDigits = 28;
constexpr unsigned char kCompressedText = 0x01;

// Where a column of a known type lies in a row; none when its definition cannot be right.
std::optional<ColumnPlace> placeOf(const MdbColumn& c, JetType type) {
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
        if (place.offset + place.size > kPageSize) return std::nullopt;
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

// True when a column name read from a definition can be one: Jet allows no control
// characters and none of . ! ` [ ] in a name.
bool plausibleName(const char* name) {
    if (name[0] == '\0') return false;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '.' || c == '!' || c == '`' || c == '[' || c == ']')
            return false;
    }
    return true;
}

// True when the column names that follow the column entries on the definition's first page
// have lengths a name can have: whole UTF-16 code units, 1 to 64 characters. (libmdb drops
// half a unit silently and reads on from there.)
bool nameLengthsPlausible(const unsigned char* definition, unsigned columns) {
    std::size_t at = kColumnsStart +
                     kRealIndexEntrySize * readU32(definition + kRealIndexCountOffset) +
                     kColumnEntrySize * columns;
    for (unsigned i = 0; i < columns; ++i) {
        if (at + 2 > kPageSize) return true;  // on a continuation page: libmdb's reading alone
        const unsigned length = readU16(definition + at);
        if (length == 0 || length % 2 != 0 || length > 128) return false;
        at += 2 + length;
    }
    return true;
}

// True when the column entries on the definition's first page agree with their types where
// libmdb does not look: only TEXT and MEMO carry the flag for compressed text (a changed type
// byte would read text as bytes).
bool entriesAgreeWithTypes(const unsigned char* definition, unsigned columns) {
    const std::size_t start =
        kColumnsStart + kRealIndexEntrySize * readU32(definition + kRealIndexCountOffset);
    for (unsigned i = 0; i < columns; ++i) {
        const std::size_t at = start + kColumnEntrySize * i;
        if (at + kColumnEntrySize > kPageSize) break;
        const unsigned type = definition[at];
        const bool compressed = (definition[at + kEntryExtraFlags] & kCompressedText) != 0;
        if (compressed && type != MDB_TEXT && type != MDB_MEMO) return false;
    }
    return true;
}

// True when no two fixed columns share a byte of the fixed area.
bool fixedColumnsApart(const std::vector<ColumnPlace>& places) {
    std::vector<std::pair<unsigned, unsigned>> spans;
    for (const ColumnPlace& p : places)
        if (p.fixed && p.size != 0) spans.emplace_back(p.offset, p.offset + p.size);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return false;
    return true;
}

}  // namespace

JetTable::~JetTable() {
    if (def != nullptr) mdb_free_tabledef(def);
}

std::unique_ptr<JetTable> loadJetTable(MdbHandle* mdb, const JetPages& pages,
                                       const std::string& name, std::uint32_t page) {
    auto t = std::make_unique<JetTable>();
    t->table.name = name;
    t->page = page;
    t->entry.mdb = mdb;
    g_strlcpy(t->entry.object_name, name.c_str(), sizeof t->entry.object_name);
    t->entry.object_type = MDB_TABLE;
    t->entry.table_pg = page;
    std::vector<unsigned char> definition(kPageSize);
    if (!pages.read(page, definition.data()) || definition[0] != kDefinitionPageType) return t;
    const unsigned maxColumns = readU16(definition.data() + kMaxColumnsOffset);

    {
        QuietOutput quiet;
        t->def = mdb_read_table(&t->entry);
        MdbTableDef* def = t->def;
        if (def == nullptr) return t;
        // Bounds Jet itself keeps; beyond them libmdb would walk far through page chains.
        if (def->num_cols < 1 || def->num_cols > MDB_MAX_COLS || def->num_var_cols > MDB_MAX_COLS ||
            def->num_real_idxs > MDB_MAX_COLS || def->num_cols > maxColumns)
            return t;
        // libmdb parses the columns from the page that mdb_read_table left in its buffer.
        if (mdb_read_columns(def) == nullptr || def->columns->len != def->num_cols) return t;
    }
    MdbTableDef* def = t->def;
    if (readU32(definition.data() + kRealIndexCountOffset) != def->num_real_idxs ||
        !nameLengthsPlausible(definition.data(), def->num_cols) ||
        !entriesAgreeWithTypes(definition.data(), def->num_cols))
        return t;
    const std::optional<std::vector<std::uint32_t>> mapped =
        mappedPages(def->usage_map, def->map_sz, pages);
    if (!mapped) return t;

    std::vector<bool> numberUsed(maxColumns), varNumberUsed(def->num_var_cols);
    for (unsigned i = 0; i < def->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        // Column numbers and variable-column numbers are unique and below the row width.
        if (c->col_num < 0 || static_cast<unsigned>(c->col_num) >= maxColumns ||
            numberUsed[static_cast<unsigned>(c->col_num)])
            return t;
        numberUsed[static_cast<unsigned>(c->col_num)] = true;
        if (c->is_fixed == 0) {
            // The definition's variable-column count includes deleted columns.
            if (c->var_col_num >= def->num_var_cols || varNumberUsed[c->var_col_num]) return t;
            varNumberUsed[c->var_col_num] = true;
        }
        if (!plausibleName(c->name)) return t;
        // A table of the file's user has no column types beyond those read.
        const std::optional<JetType> type = jetTypeOf(c->col_type);
        if (!type) return t;
        const std::optional<ColumnPlace> place = placeOf(*c, *type);
        if (!place) return t;
        TableColumn column;
        column.name = c->name;
        column.type = *type;
        column.fixedLength = c->is_fixed != 0;
        column.autoNumber = *type == JetType::Long && c->is_long_auto != 0;
        if (*type == JetType::Numeric) {
            // libmdb keeps a NUMERIC column's precision in col_scale and its scale in col_prec.
            column.precision = c->col_scale;
            column.scale = c->col_prec;
        }
        t->slots.push_back({*type, column.scale});
        t->layout.columns.push_back(*place);
        t->table.columns.push_back(std::move(column));
    }
    if (!fixedColumnsApart(t->layout.columns)) return t;
    t->layout.maxColumns = maxColumns;
    // The count of variable columns says whether rows carry an offset table.
    t->layout.variableTable = def->num_var_cols > 0;
    t->rowCount = def->num_rows;
    t->dataPages = *mapped;
    t->readable = true;
    return t;
}

}  // namespace data::jet
