#pragma once
// A column name as it appears inside an error text.
#include <string>
#include <string_view>

namespace worksheet {

// The code page 936 bytes of a column name as UTF-8; a byte sequence the code page does not
// define becomes "?".
std::string columnLabel(std::string_view cp936Name);

}  // namespace worksheet
