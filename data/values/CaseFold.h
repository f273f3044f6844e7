#pragma once
// Case-insensitive comparison of UTF-8 names and texts, as Jet compares them.
#include <string>
#include <string_view>

namespace data::values {

// The text with letters folded to lower case (ASCII, Latin, Greek and Cyrillic letters).
std::string foldCase(std::string_view utf8);

// True when two texts are equal without regard to case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace data::values
