#include "data/jet/JetTableSource.h"

#include <optional>
#include <unordered_set>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetPages.h"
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
constexpr std::uint32_t kSystemObjectFlags = 0x80000000u | 0x2u;

// The index of the catalog column of that name, or none.
std::optional<std::size_t> catalogColumn(const TableDef& def, const char* name) {
    for (std::size_t i = 0; i < def.columns.size(); ++i)
        if (equalsIgnoringCase(def.columns[i].name, name)) return i;
    return std::nullopt;
}

struct CatalogEntry {
    std::string name;
    std::uint32_t page = 0;
    bool system = false;  // one of Jet's own tables, never read by a query
};

}  // namespace

// The libmdb handle and the tables read from it; frees them in the right order.
struct JetFile {
    JetPages pages;
    MdbHandle* mdb = nullptr;
    std::vector<std::unique_ptr<JetTable>> tables;

    JetFile(const std::string& path, const JetFormat& format, std::uint64_t pageCount,
            std::uint32_t pageKey)
        : pages(path, format, pageCount, pageKey) {}
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;
    ~JetFile() {
        tables.clear();
        if (mdb != nullptr) mdb_close(mdb);
    }
};

namespace {

// The user tables listed in the catalog (MSysObjects, on page 2), in catalog order.
std::vector<CatalogEntry> readCatalog(JetFile& file) {
    std::unique_ptr<JetTable> catalog =
        loadJetTable(file.mdb, file.pages, "MSysObjects", kCatalogPage);
    if (!catalog->readable) throw errors::databaseDamaged();
    const TableDef& def = catalog->table;
    const auto id = catalogColumn(def, "Id");
    const auto name = catalogColumn(def, "Name");
    const auto type = catalogColumn(def, "Type");
    const auto flags = catalogColumn(def, "Flags");
    if (!id || !name || !type || !flags || def.columns[*name].type != JetType::Text)
        throw errors::databaseDamaged();
    std::vector<CatalogEntry> entries;
    // Every table, system tables too, has a definition page of its own.
    std::unordered_set<std::int64_t> definitionPages;
    bool shared = false;
    JetRowReader reader(file.pages, *catalog);
    try {
        reader.run([&](RowView& row) {
            const Value t = row.value(*type);
            if (t.kind() != Value::Kind::Integer || t.number() != 1) return;
            const Value i = row.value(*id);
            if (i.kind() == Value::Kind::Integer &&
                !definitionPages.insert(i.number() & 0x00ffffff).second)
                shared = true;
            const Value f = row.value(*flags);
            const auto flagBits =
                f.kind() == Value::Kind::Integer ? static_cast<std::uint32_t>(f.number()) : 0u;
            const bool system = (flagBits & kSystemObjectFlags) != 0;
            const Value n = row.value(*name);
            if (i.kind() != Value::Kind::Integer || n.kind() != Value::Kind::Text ||
                n.bytes().empty())
                return;
            entries.push_back(
                {n.bytes(), static_cast<std::uint32_t>(i.number()) & 0x00ffffffu, system});
        });
    } catch (const errors::DataError&) {
        throw errors::databaseDamaged();
    }
    if (shared) throw errors::databaseDamaged();
    return entries;
}

}  // namespace

JetTableSource::JetTableSource(const std::string& path, const JetFormat& format,
                               std::uint64_t pageCount, std::uint32_t pageKey)
    : file_(std::make_unique<JetFile>(path, format, pageCount, pageKey)) {
    prepareMdbEnvironment();
    {
        QuietOutput quiet;
        // libmdb opens the file that the pages were opened from, not whatever the path names
        // by now (a FIFO put there would block its open for ever).
        file_->mdb = mdb_open(file_->pages.pathOfDescriptor().c_str(), MDB_NOFLAGS);
    }
    // libmdb reads the same version byte as the header check did; it must have seen the same
    // format, or its definitions would be laid out otherwise than ours.
    if (file_->mdb == nullptr || file_->mdb->f->jet_version != format.version ||
        file_->mdb->fmt->pg_size != static_cast<ssize_t>(format.pageSize))
        throw errors::databaseDamaged();
    // A table the catalog lists but whose definition cannot be read makes the file damaged
    // before anything looks up its columns.
    for (const CatalogEntry& e : readCatalog(*file_)) {
        if (e.system) {
            // Jet's own tables are not read, but a definition page that holds the rows or
            // indexes of another table means two definitions changed places.
            if (loadJetTable(file_->mdb, file_->pages, e.name, e.page)->misplaced)
                throw errors::databaseDamaged();
            continue;
        }
        file_->tables.push_back(loadJetTable(file_->mdb, file_->pages, e.name, e.page));
        if (!file_->tables.back()->readable) throw errors::databaseDamaged(e.name);
    }
}

JetTableSource::~JetTableSource() = default;

std::vector<resultset::FileIdentity> JetTableSource::files() const {
    return {file_->pages.identity()};
}

std::vector<std::string> JetTableSource::tableNames() const {
    std::vector<std::string> names;
    names.reserve(file_->tables.size());
    for (const auto& t : file_->tables) names.push_back(t->table.name);
    return names;
}

const TableDef* JetTableSource::findTable(std::string_view name) const {
    for (const auto& t : file_->tables) {
        if (!equalsIgnoringCase(t->table.name, name)) continue;
        if (!t->readable) throw errors::databaseDamaged(t->table.name);
        return &t->table;
    }
    return nullptr;
}

void JetTableSource::scan(const TableDef& table, const std::function<void(RowView&)>& onRow) {
    JetTable* found = nullptr;
    for (const auto& t : file_->tables)
        if (&t->table == &table) found = t.get();
    if (found == nullptr) throw errors::unknownTable(table.name);
    // libmdb keeps one cursor per handle: a second scan inside the first would read wrong rows.
    if (scanning_) throw errors::nestedScan();
    scanning_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{scanning_};
    JetRowReader reader(file_->pages, *found);
    reader.run(onRow);
}

}  // namespace data::jet
