#pragma once
// Case folding: ASCII lower case, and UTF-8 names and texts compared without regard to case
// as Jet compares them.
#include <string>
#include <string_view>

namespace data::values {

// The letter in lower case when it is an ASCII capital; any other byte as it is.
constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII capitals in lower case and every other byte as it is.
std::string lowerAscii(std::string_view text);

// The text with letters folded to lower case (ASCII, Latin, Greek and Cyrillic letters).
std::string foldCase(std::string_view utf8);

// -1, 0 or 1 for two texts compared without regard to case: ASCII in place, anything else
// through foldCase.
int compareIgnoringCase(std::string_view a, std::string_view b);

// True when two texts are equal without regard to case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace data::values
