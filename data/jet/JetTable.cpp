#include "data/jet/JetTable.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A table named `name` whose definition lies at `page`, nothing read yet: libmdb's catalog
// entry for it, and readable == false.
std::unique_ptr<JetTable> unreadTable(MdbHandle* mdb, const std::string& name, std::uint32_t page) {
    auto t = std::make_unique<JetTable>();
    t->table.name = name;
    t->page = page;
    t->entry.mdb = mdb;
    g_strlcpy(t->entry.object_name, name.c_str(), sizeof t->entry.object_name);
    t->entry.object_type = MDB_TABLE;
    t->entry.table_pg = page;
    return t;
}

// libmdb's reading of the definition and of its columns into t.def; false when libmdb cannot
// read it, or when its counts lie beyond the bounds Jet itself keeps (or beyond `maxColumns`,
// the columns a row may hold), where libmdb would walk far through page chains.
bool readLibmdbDefinition(JetTable& t, unsigned maxColumns) {
    QuietOutput quiet;
    t.def = mdb_read_table(&t.entry);
    const MdbTableDef* def = t.def;
    if (def == nullptr) return false;
    if (def->num_cols < 1 || def->num_cols > MDB_MAX_COLS || def->num_var_cols > MDB_MAX_COLS ||
        def->num_real_idxs > MDB_MAX_COLS || def->num_cols > maxColumns)
        return false;
    // libmdb parses the columns from the page that mdb_read_table left in its buffer.
    return mdb_read_columns(t.def) != nullptr && t.def->columns->len == def->num_cols;
}

// True when the definition's first page agrees with what libmdb read from it, where libmdb
// does not look itself: its real-index count, the lengths of its column names, and the
// column entries' flags against their types.
bool definitionPageAgrees(const JetFormat& format, const unsigned char* definition,
                          const MdbTableDef& def) {
    return readU32(definition + format.definition.realIndexCountOffset) == def.num_real_idxs &&
           nameLengthsPlausible(format, definition, def.num_cols) &&
           entriesAgreeWithTypes(format, definition, def.num_cols);
}

// True when the table's rows (the first page of them among `mapped`) and the root pages of its
// indexes name the definition at `page` as theirs.
bool ownsItsPages(const JetPages& pages, const std::vector<std::uint32_t>& mapped,
                  const unsigned char* definition, const MdbTableDef& def, std::uint32_t page) {
    return rowsOwnedBy(pages, mapped, page) &&
           indexesOwnedBy(pages, indexRoots(pages.format(), definition, def.num_cols), page);
}

// The column numbers and variable-column numbers taken so far, each unique and below its bound:
// the columns a row may hold, and the definition's variable-column count (which includes
// deleted columns).
class ColumnNumbers {
  public:
    ColumnNumbers(unsigned maxColumns, unsigned variableColumns)
        : used_(maxColumns), variableUsed_(variableColumns) {}

    // Takes the numbers of column `c`; false when one is out of bounds or taken already.
    bool take(const MdbColumn& c) {
        if (c.col_num < 0 || static_cast<std::size_t>(c.col_num) >= used_.size() ||
            used_[static_cast<std::size_t>(c.col_num)])
            return false;
        used_[static_cast<std::size_t>(c.col_num)] = true;
        if (c.is_fixed != 0) return true;
        if (c.var_col_num >= variableUsed_.size() || variableUsed_[c.var_col_num]) return false;
        variableUsed_[c.var_col_num] = true;
        return true;
    }

  private:
    std::vector<bool> used_;
    std::vector<bool> variableUsed_;
};

// Our definition of libmdb's column `c` and where it lies in rows; none when its entry cannot
// be right: a name Jet does not allow, a type this reader does not know (a table of the file's
// user has none), a size or place its type cannot have.
std::optional<std::pair<TableColumn, ColumnPlace>> readColumn(const JetFormat& format,
                                                              const MdbColumn& c) {
    if (!plausibleName(c.name)) return std::nullopt;
    const std::optional<JetType> type = jetTypeOf(c.col_type);
    if (!type) return std::nullopt;
    const std::optional<ColumnPlace> place = placeOf(format, c, *type);
    if (!place) return std::nullopt;
    TableColumn column;
    column.name = c.name;
    column.type = *type;
    column.fixedLength = c.is_fixed != 0;
    column.autoNumber = *type == JetType::Long && c.is_long_auto != 0;
    if (*type == JetType::Numeric) {
        // libmdb keeps a NUMERIC column's precision in col_scale and its scale in col_prec.
        column.precision = c.col_scale;
        column.scale = c.col_prec;
    }
    return std::make_pair(std::move(column), *place);
}

// Our columns of the definition, and their places, into t.table and t.layout; false when one
// cannot be right, two share a number, or two fixed columns share bytes.
bool readColumns(const JetFormat& format, const MdbTableDef& def, unsigned maxColumns,
                 JetTable& t) {
    ColumnNumbers numbers(maxColumns, def.num_var_cols);
    for (unsigned i = 0; i < def.num_cols; ++i) {
        const auto* c = static_cast<const MdbColumn*>(g_ptr_array_index(def.columns, i));
        if (!numbers.take(*c)) return false;
        std::optional<std::pair<TableColumn, ColumnPlace>> column = readColumn(format, *c);
        if (!column) return false;
        t.table.columns.push_back(std::move(column->first));
        t.layout.columns.push_back(column->second);
    }
    return fixedColumnsApart(t.layout.columns);
}

}  // namespace

JetTable::~JetTable() {
    if (def != nullptr) mdb_free_tabledef(def);
}

std::unique_ptr<JetTable> loadJetTable(MdbHandle* mdb, const JetPages& pages,
                                       const std::string& name, std::uint32_t page) {
    std::unique_ptr<JetTable> t = unreadTable(mdb, name, page);
    const JetFormat& format = pages.format();
    std::vector<unsigned char> definition(format.pageSize);
    if (!pages.read(page, definition.data()) || definition[0] != kDefinitionPageType) return t;
    // The columns a row may hold, deleted ones counted: a field libmdb does not keep.
    const unsigned maxColumns = readU16(definition.data() + format.definition.maxColumnsOffset);
    if (!readLibmdbDefinition(*t, maxColumns)) return t;
    const MdbTableDef& def = *t->def;
    if (!definitionPageAgrees(format, definition.data(), def)) return t;
    const std::optional<std::vector<std::uint32_t>> mapped =
        mappedPages(def.usage_map, def.map_sz, pages);
    if (!mapped) return t;
    if (!ownsItsPages(pages, *mapped, definition.data(), def, page)) {
        t->misplaced = true;
        return t;
    }
    if (!readColumns(format, def, maxColumns, *t)) return t;
    t->layout.maxColumns = maxColumns;
    // The count of variable columns says whether rows carry an offset table.
    t->layout.variableTable = def.num_var_cols > 0;
    t->rowCount = def.num_rows;
    t->dataPages = *mapped;
    t->readable = true;
    return t;
}

}  // namespace data::jet
