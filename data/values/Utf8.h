#pragma once
// Code points written as UTF-8.
#include <string>

namespace data::values {

// Appends the UTF-8 form of code point `c` (one to four bytes) to `out`.
void appendUtf8(std::string& out, char32_t c);

}  // namespace data::values
