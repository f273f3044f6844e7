#pragma once
// A table's usage map: the bitmap (inline, or on map pages) of the pages the table owns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/jet/JetPages.h"

namespace data::jet {

// The pages the map marks, in ascending order; none when the map is damaged (an unknown map
// type, a map page or a marked page outside the file).
std::optional<std::vector<std::uint32_t>> mappedPages(const unsigned char* map, std::size_t size,
                                                      const JetPages& pages);

}  // namespace data::jet
