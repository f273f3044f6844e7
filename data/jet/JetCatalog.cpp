#include "data/jet/JetCatalog.h"

#include <memory>
#include <optional>
#include <unordered_set>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetRowReader.h"
#include "data/jet/JetTable.h"
#include "data/values/CaseFold.h"

namespace data::jet {

using values::equalsIgnoringCase;
using values::JetType;
using values::RowView;
using values::TableDef;
using values::Value;

namespace {

constexpr std::uint32_t kCatalogPage = 2;
constexpr std::int64_t kTableType = 1;
constexpr std::uint32_t kSystemObjectFlags = 0x80000000u | 0x2u;
// A table's Id holds its definition page in its low 24 bits.
constexpr std::int64_t kPageOfId = 0x00ffffff;

// The object types of Jet's catalog rows: tables (local, ODBC-linked, linked), databases,
// containers, queries, relationships; forms, macros, reports, modules, users, database
// documents and data access pages, which Access keeps with the high bit set.
bool isJetObjectType(std::int64_t type) {
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case -32768:
        case -32766:
        case -32764:
        case -32761:
        case -32758:
        case -32757:
        case -32756:
            return true;
        default:
            return false;
    }
}

// True when `name` can be an object's name: not empty, no control characters.
bool plausibleObjectName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// The index of the catalog column of that name, or none.
std::optional<std::size_t> catalogColumn(const TableDef& def, const char* name) {
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        if (equalsIgnoringCase(def.columns[i].name, name)) return i;
    return std::nullopt;
}

// Jet's own tables are named "MSys...", and no other is.
bool isSystemName(const std::string& name) {
    return name.size() >= 4 && equalsIgnoringCase(std::string_view(name).substr(0, 4), "MSys");
}

// The rows of the catalog that are tables, checked one by one.
std::vector<CatalogTable> tableRows(MdbHandle* mdb, const JetPages& pages) {
    std::unique_ptr<JetTable> catalog = loadJetTable(mdb, pages, "MSysObjects", kCatalogPage);
    if (!catalog->readable) throw errors::databaseDamaged();
    const TableDef& def = catalog->table;
    const auto id = catalogColumn(def, "Id");
    const auto name = catalogColumn(def, "Name");
    const auto type = catalogColumn(def, "Type");
    const auto flags = catalogColumn(def, "Flags");
    if (!id || !name || !type || !flags || def.columns[*name].type != JetType::Text)
        throw errors::databaseDamaged();
    std::vector<CatalogTable> tables;
    bool impossible = false;  // a row no engine could have written
    JetRowReader reader(pages, *catalog);
    try {
        reader.run([&](RowView& row) {
            const Value t = row.value(*type);
            if (t.kind() != Value::Kind::Integer || !isJetObjectType(t.number())) {
                impossible = true;
                return;
            }
            const Value n = row.value(*name);
            if (n.kind() != Value::Kind::Text || !plausibleObjectName(n.bytes())) {
                impossible = true;
                return;
            }
            if (t.number() != kTableType) return;
            const Value i = row.value(*id);
            if (i.kind() != Value::Kind::Integer) {
                impossible = true;
                return;
            }
            const Value f = row.value(*flags);
            const auto flagBits =
                f.kind() == Value::Kind::Integer ? static_cast<std::uint32_t>(f.number()) : 0u;
            tables.push_back({n.bytes(), static_cast<std::uint32_t>(i.number() & kPageOfId),
                              isSystemName(n.bytes()), (flagBits & kSystemObjectFlags) != 0});
        });
    } catch (const errors::DataError&) {
        throw errors::databaseDamaged();
    }
    if (impossible) throw errors::databaseDamaged();
    return tables;
}

// The usage-map pointer (row and page) of the definition at `page`; none when the page cannot
// be read (the table's own reading then finds it damaged).
std::optional<std::uint32_t> usageMapOf(MdbHandle* mdb, const JetPages& pages, std::uint32_t page) {
    std::vector<unsigned char> definition(pages.pageSize());
    const std::size_t at = static_cast<std::size_t>(mdb->fmt->tab_usage_map_offset);
    if (!pages.read(page, definition.data()) || at + 4 > definition.size()) return std::nullopt;
    return readU32(definition.data() + at);
}

}  // namespace

std::vector<CatalogTable> readCatalog(MdbHandle* mdb, const JetPages& pages) {
    std::vector<CatalogTable> tables = tableRows(mdb, pages);
    // Each table, Jet's own too, has a name, a definition page and a usage map of its own.
    std::unordered_set<std::string> names;
    std::unordered_set<std::uint32_t> definitions;
    std::unordered_set<std::uint32_t> maps;
    for (const CatalogTable& t : tables) {
        // A name twice is that table's damage; a page or map twice may be either table's.
        if (!names.insert(values::foldCase(t.name)).second) throw errors::databaseDamaged(t.name);
        if (!definitions.insert(t.page).second) throw errors::databaseDamaged();
        const std::optional<std::uint32_t> map = usageMapOf(mdb, pages, t.page);
        if (map && !maps.insert(*map).second) throw errors::databaseDamaged();
    }
    return tables;
}

}  // namespace data::jet
