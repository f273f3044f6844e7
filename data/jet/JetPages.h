#pragma once
// Whole pages of an open Jet 4.0 file, read with plain reads and unmasked with the file's
// page key; the one place the row reader gets its bytes from.
#include <cstdint>
#include <string>
#include <vector>

namespace data::jet {

class JetPages {
  public:
    // Opens the file read-only; `pageCount` whole pages, masked with `pageKey` (0: none).
    // Throws DataError when the file cannot be opened.
    JetPages(const std::string& path, std::uint64_t pageCount, std::uint32_t pageKey);
    ~JetPages();
    JetPages(const JetPages&) = delete;
    JetPages& operator=(const JetPages&) = delete;

    std::uint64_t count() const { return count_; }
    // Reads page `number` (a page after page 0) into `out` (kPageSize bytes); false when the
    // page lies outside the file or cannot be read whole.
    bool read(std::uint32_t number, unsigned char* out) const;

  private:
    // Brings the run of pages from `number` on into block_; false when none can be read whole.
    bool fill(std::uint32_t number) const;

    int fd_ = -1;
    // Pages are read a run at a time, as a scan walks them mostly in order.
    mutable std::vector<unsigned char> block_;
    mutable std::uint32_t blockFirst_ = 0;
    mutable std::uint32_t blockPages_ = 0;
    std::uint64_t count_ = 0;
    std::uint32_t key_ = 0;
};

}  // namespace data::jet
