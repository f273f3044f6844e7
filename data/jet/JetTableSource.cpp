#include "data/jet/JetTableSource.h"

#include <unordered_set>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetCatalog.h"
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

// The libmdb handle and the tables read from it; frees them in the right order.
struct JetFile {
    JetPages pages;
    MdbHandle* mdb = nullptr;
    std::vector<std::unique_ptr<JetTable>> tables;
    // Tables flagged as system or hidden objects: found by name, but not listed.
    std::unordered_set<const JetTable*> unlisted;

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
    for (const CatalogTable& e : readCatalog(file_->mdb, file_->pages)) {
        if (e.system) {
            // Jet's own tables are not read, but a definition page that holds the rows or
            // indexes of another table means two definitions changed places.
            if (loadJetTable(file_->mdb, file_->pages, e.name, e.page)->misplaced)
                throw errors::databaseDamaged();
            continue;
        }
        file_->tables.push_back(loadJetTable(file_->mdb, file_->pages, e.name, e.page));
        if (e.hidden) {
            // A table of Jet's making that Access hides (such as an attachment's data) is
            // read only when a query names it.
            file_->unlisted.insert(file_->tables.back().get());
            continue;
        }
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
    for (const auto& t : file_->tables)
        if (file_->unlisted.count(t.get()) == 0) names.push_back(t->table.name);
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
