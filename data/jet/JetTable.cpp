#include "data/jet/JetTable.h"

#include <optional>

#include "data/jet/JetDataPage.h"
#include "data/jet/JetDefinition.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetUsageMap.h"

namespace data::jet {

using values::JetType;
using values::TableColumn;

namespace {

// Index page types, the same in every version.
constexpr unsigned char kIndexNodePage = 0x03;
constexpr unsigned char kIndexLeafPage = 0x04;

// True when the first page among `mapped` that holds table rows names the definition at `page`
// as its owner. A map that marks another table's rows is not this definition's: the definition
// page was moved or overwritten. The scan checks every other page as it reads it.
bool rowsOwnedBy(const JetPages& pages, const std::vector<std::uint32_t>& mapped,
                 std::uint32_t page) {
    std::vector<unsigned char> data(pages.pageSize());
    for (const std::uint32_t p : mapped) {
        if (!pages.read(p, data.data())) return false;
        if (data[0] != kDataPageType) continue;  // the table's index pages
        const std::uint32_t owner = dataPageOwner(pages.format(), data.data());
        if (owner == kLongValueOwner) continue;
        return owner == page;
    }
    return true;
}

// True when the root page of each index is an index page that names the definition at `page`
// as its table.
bool indexesOwnedBy(const JetPages& pages, const std::vector<std::uint32_t>& roots,
                    std::uint32_t page) {
    std::vector<unsigned char> index(pages.pageSize());
    for (const std::uint32_t root : roots) {
        if (!pages.read(root, index.data())) return false;
        if (index[0] != kIndexNodePage && index[0] != kIndexLeafPage) return false;
        if (readU32(index.data() + pages.format().indexOwnerOffset) != page) return false;
    }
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
    const JetFormat& format = pages.format();
    std::vector<unsigned char> definition(format.pageSize);
    if (!pages.read(page, definition.data()) || definition[0] != kDefinitionPageType) return t;
    const unsigned maxColumns = readU16(definition.data() + format.definition.maxColumnsOffset);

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
    if (readU32(definition.data() + format.definition.realIndexCountOffset) != def->num_real_idxs ||
        !nameLengthsPlausible(format, definition.data(), def->num_cols) ||
        !entriesAgreeWithTypes(format, definition.data(), def->num_cols))
        return t;
    const std::optional<std::vector<std::uint32_t>> mapped =
        mappedPages(def->usage_map, def->map_sz, pages);
    if (!mapped) return t;
    if (!rowsOwnedBy(pages, *mapped, page) ||
        !indexesOwnedBy(pages, indexRoots(format, definition.data(), def->num_cols), page)) {
        t->misplaced = true;
        return t;
    }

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
        const std::optional<ColumnPlace> place = placeOf(format, *c, *type);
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
