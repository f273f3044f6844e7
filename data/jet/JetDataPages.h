#pragma once
// The data pages of one table, read from the file in blocks straight into libmdb's page buffer.
#include <cstdint>
#include <vector>

#include "data/jet/MdbLibrary.h"

namespace data::jet {

// Walks the table's usage map as libmdb's own next-data-page step does, and leaves each data
// page of the table in mdb->pg_buf where libmdb's row functions read it; but one pread(2)
// brings in a run of pages instead of a seek and a read for every page.
class JetDataPages {
  public:
    JetDataPages(MdbHandle* mdb, MdbTableDef* def);
    JetDataPages(const JetDataPages&) = delete;
    JetDataPages& operator=(const JetDataPages&) = delete;

    // Loads the table's next data page; false when there is none (or a page cannot be read,
    // where libmdb's step stops as well).
    bool next();

  private:
    // Copies page `page` into libmdb's page buffer; false when the file has no such page.
    bool load(std::uint32_t page);

    MdbHandle* mdb_;
    MdbTableDef* def_;
    int fd_ = -1;
    std::vector<unsigned char> block_;  // pages [blockFirst_, blockFirst_ + blockPages_)
    std::uint32_t blockFirst_ = 0;
    std::uint32_t blockPages_ = 0;
};

}  // namespace data::jet
