#pragma once
// One table of an open Jet 4.0 file: libmdb's definition and ours, side by side.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/jet/MdbLibrary.h"
#include "data/values/TableSource.h"

namespace data::jet {

// Where a column of our definition is found in libmdb's: the field index of a cracked row.
struct ColumnSlot {
    values::JetType type = values::JetType::Text;
    unsigned field = 0;
    MdbColumn* column = nullptr;
    int scale = 0;
    int minimumSize = 0;  // bytes a non-NULL stored value needs
};

struct JetTable {
    MdbCatalogEntry entry{};  // libmdb's definition points at it, so it never moves
    MdbTableDef* def = nullptr;
    values::TableDef table;
    std::vector<ColumnSlot> slots;  // one per column of `table`
    bool readable = false;          // false: the definition is damaged and scanning fails

    JetTable() = default;
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;
    ~JetTable();
};

// Reads the definition of the table at page `page` (libmdb's and ours); a damaged one is
// returned with readable == false. `pageCount` is the number of pages of the file.
std::unique_ptr<JetTable> loadJetTable(MdbHandle* mdb, const std::string& name, std::uint32_t page,
                                       std::uint64_t pageCount);

}  // namespace data::jet
