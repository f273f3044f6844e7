/*
 * Turns a usage map into a list of page numbers. The first byte chooses between a bitmap held in
 * the map itself and a list of map pages that each carry one. Both go through appendMarked, and
 * one bad page number rejects the whole map.
 */
#include "data/jet/JetUsageMap.h"

#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {

// The map's first byte, the same in every version: the bitmap follows, or a list of map pages.
constexpr unsigned char kInlineMap = 0;
constexpr unsigned char kMapOfPages = 1;

// Appends first + i for every bit i set in the bitmap; false when one lies outside the file.
bool appendMarked(const unsigned char* bitmap, std::size_t bytes, std::uint64_t first,
                  std::uint64_t pageCount, std::vector<std::uint32_t>& out) {
    for (std::size_t b = 0; b < bytes; ++b) {
        if (bitmap[b] == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if ((bitmap[b] & (1 << bit)) == 0) continue;
            // Bits count from the lowest: with first = 100, bit 3 of byte 2 is page 100 + 16 + 3 =
            // 119.
            const std::uint64_t page = first + b * 8 + static_cast<unsigned>(bit);
            if (page == 0 || page >= pageCount) return false;
            out.push_back(static_cast<std::uint32_t>(page));
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> mappedPages(const unsigned char* map, std::size_t size,
                                                      const JetPages& pages) {
    std::vector<std::uint32_t> out;
    if (map == nullptr || size < 1) return std::nullopt;
    if (map[0] == kInlineMap) {
        if (size < 5) return std::nullopt;
        if (!appendMarked(map + 5, size - 5, readU32(map + 1), pages.count(), out))
            return std::nullopt;
        return out;
    }
    if (map[0] != kMapOfPages) return std::nullopt;
    const std::size_t pageSize = pages.pageSize();
    const std::size_t header = pages.format().mapPageHeader;
    const std::uint64_t bitsPerMapPage = (pageSize - header) * 8;
    std::vector<unsigned char> page(pageSize);
    // Leftover bytes make no entry: size 10 gives (10 - 1) / 4 = 2.
    const std::size_t entries = (size - 1) / 4;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t mapPage = readU32(map + 1 + 4 * i);
        // A zero entry marks nothing but keeps its range, as the start comes from i: at 32736 bits
        // per map page, entry 2 still starts at page 65472.
        if (mapPage == 0) continue;
        if (!pages.read(mapPage, page.data())) return std::nullopt;
        if (!appendMarked(page.data() + header, pageSize - header, i * bitsPerMapPage,
                          pages.count(), out))
            return std::nullopt;
    }
    return out;
}

}  // namespace data::jet
