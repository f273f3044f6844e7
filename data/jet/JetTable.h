#pragma once
// One table of an open Jet 4.0 file: libmdb's definition, ours, and where its rows lie.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/jet/JetPages.h"
#include "data/jet/JetRowLayout.h"
#include "data/jet/MdbLibrary.h"
#include "data/values/TableSource.h"

namespace data::jet {

struct JetTable {
    MdbCatalogEntry entry{};  // libmdb's definition points at it, so it never moves
    MdbTableDef* def = nullptr;
    values::TableDef table;      // our definition: how each column is decoded
    RowLayout layout;            // one place per column of `table`
    std::uint32_t page = 0;      // the definition's page, named by each of the table's pages
    std::uint64_t rowCount = 0;  // rows the definition counts
    std::vector<std::uint32_t> dataPages;  // the pages its usage map marks
    bool readable = false;  // false: the definition is damaged and the table cannot be read
    // The definition's usage map or indexes belong to another definition page.
    bool misplaced = false;

    JetTable() = default;
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;
    ~JetTable();
};

// Reads the definition of the table at page `page` (libmdb's and ours) and checks it against
// itself: column numbers, fixed places and sizes, the variable-column count, the usage map.
// A damaged one is returned with readable == false.
std::unique_ptr<JetTable> loadJetTable(MdbHandle* mdb, const JetPages& pages,
                                       const std::string& name, std::uint32_t page);

}  // namespace data::jet
