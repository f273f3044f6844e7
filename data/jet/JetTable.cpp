#include "data/jet/JetTable.h"

#include <optional>

#include "data/jet/JetNumbers.h"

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

// Bytes a stored value of the type needs at least.
int minimumSizeOf(JetType type) {
    switch (type) {
        case JetType::Byte:
            return 1;
        case JetType::Int:
            return 2;
        case JetType::Long:
            return 4;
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

// True when libmdb can walk the table's usage map without reading past it, looping, or
// stopping the program (libmdb exits when a map page cannot be read whole).
bool usageMapUsable(const MdbTableDef* def, std::uint64_t pageCount) {
    if (def->usage_map == nullptr || def->map_sz < 1) return false;
    const unsigned char* map = def->usage_map;
    if (map[0] == 0) {
        if (def->map_sz < 5) return false;
        return readU32(map + 1) < (1u << 30);
    }
    if (map[0] == 1) {
        const std::size_t pages = (def->map_sz - 1) / 4;
        for (std::size_t i = 0; i < pages; ++i) {
            const std::uint32_t pg = readU32(map + 1 + 4 * i);
            if (pg != 0 && pg >= pageCount) return false;
        }
    }
    return true;  // another map type: libmdb reads the pages one by one
}

}  // namespace

JetTable::~JetTable() {
    if (def != nullptr) mdb_free_tabledef(def);
}

std::unique_ptr<JetTable> loadJetTable(MdbHandle* mdb, const std::string& name, std::uint32_t page,
                                       std::uint64_t pageCount) {
    auto t = std::make_unique<JetTable>();
    t->table.name = name;
    t->entry.mdb = mdb;
    g_strlcpy(t->entry.object_name, name.c_str(), sizeof t->entry.object_name);
    t->entry.object_type = MDB_TABLE;
    t->entry.table_pg = page;
    if (page == 0 || page >= pageCount) return t;

    QuietOutput quiet;
    t->def = mdb_read_table(&t->entry);
    MdbTableDef* def = t->def;
    if (def == nullptr) return t;
    // Bounds Jet itself keeps; beyond them libmdb would walk far through page chains.
    if (def->num_cols < 1 || def->num_cols > MDB_MAX_COLS || def->num_var_cols > MDB_MAX_COLS ||
        def->num_real_idxs > MDB_MAX_COLS)
        return t;
    // libmdb parses the columns from the page that mdb_read_table left in its buffer.
    if (mdb_read_columns(def) == nullptr || def->columns->len != def->num_cols) return t;
    if (!usageMapUsable(def, pageCount)) return t;

    for (unsigned i = 0; i < def->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        const std::optional<JetType> type = jetTypeOf(c->col_type);
        if (!type) continue;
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
        ColumnSlot slot;
        slot.type = *type;
        slot.field = i;
        slot.column = c;
        slot.scale = column.scale;
        slot.minimumSize = minimumSizeOf(*type);
        t->table.columns.push_back(std::move(column));
        t->slots.push_back(slot);
    }
    t->readable = true;
    return t;
}

}  // namespace data::jet
