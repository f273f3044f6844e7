#pragma once
// A saved row position of a result set.
#include <cstdint>
#include <optional>

namespace resultset {

// Empty when there was no current row or the result set offers no bookmarks.
using Bookmark = std::optional<std::uint64_t>;

}  // namespace resultset
