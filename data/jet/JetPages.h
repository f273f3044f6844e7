#pragma once
// Whole pages of an open Jet file, read with plain reads and unmasked with the file's page key;
// the one place the row reader gets its bytes from, and the holder of the file's format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/jet/JetFormat.h"
#include "resultset/FileIdentity.h"

namespace data::jet {

class JetPages {
  public:
    // Opens the file read-only (as openDatabaseFile() does); `pageCount` whole pages of
    // `format`, masked with `pageKey` (0: none). Throws DataError when the file cannot be
    // opened or is not a plain file.
    JetPages(const std::string& path, const JetFormat& format, std::uint64_t pageCount,
             std::uint32_t pageKey);
    ~JetPages();
    JetPages(const JetPages&) = delete;
    JetPages& operator=(const JetPages&) = delete;

    // The format the file's header chose; every page follows it.
    const JetFormat& format() const { return format_; }
    std::size_t pageSize() const { return format_.pageSize; }
    std::uint64_t count() const { return count_; }
    // The open file's device and inode.
    const resultset::FileIdentity& identity() const { return identity_; }
    // A name that opens this very file again, whatever its own name leads to by now.
    std::string pathOfDescriptor() const;
    // Reads page `number` (a page after page 0) into `out` (pageSize() bytes); false when the
    // page lies outside the file or cannot be read whole. A page outside the run read last
    // brings in the run from it on.
    bool read(std::uint32_t number, unsigned char* out) const;
    // As read(), but a page outside the run read last is read alone and the run is kept: for
    // the pages a row leads to (moved rows, long values) in the middle of a scan.
    bool readAside(std::uint32_t number, unsigned char* out) const;

  private:
    // Brings the run of pages from `number` on into block_; false when none can be read whole.
    bool fill(std::uint32_t number) const;
    // Reads up to `bytes` bytes at `offset`; returns how many it could.
    std::size_t readAt(unsigned char* to, std::size_t bytes, std::uint64_t offset) const;
    bool inBlock(std::uint32_t number) const {
        return number >= blockFirst_ && number - blockFirst_ < blockPages_;
    }
    // Unmasks page `number` read into `page`.
    void unmask(std::uint32_t number, unsigned char* page) const;

    const JetFormat& format_;
    int fd_ = -1;
    resultset::FileIdentity identity_;
    // Pages are read a run at a time, as a scan walks them mostly in order.
    mutable std::vector<unsigned char> block_;
    mutable std::uint32_t blockFirst_ = 0;
    mutable std::uint32_t blockPages_ = 0;
    std::uint64_t count_ = 0;
    std::uint32_t key_ = 0;
};

}  // namespace data::jet
