#pragma once
// Conversion between the program's UTF-8 text and the 8-bit code page 936 (GBK) of the worksheet.
#include <string>
#include <string_view>

namespace resultset {

// UTF-8 to code page 936; a character the code page lacks, or a malformed byte, becomes "?".
std::string toCp936(std::string_view utf8);

// The same, appended to `out`: no allocation once `out` has room.
void appendCp936(std::string& out, std::string_view utf8);

// The same, made at `out`, which has room for utf8.size() bytes (no character takes more bytes
// in the code page than in UTF-8), for a text whose characters the conversion already knows;
// returns the end of what was made, or null for a text that needs appendCp936 (what is at
// `out` is then of no use).
char* toCp936At(std::string_view utf8, char* out);

// Code page 936 to UTF-8; a byte sequence the code page does not define becomes "?".
std::string fromCp936(std::string_view cp936);

// A date or time text as strftime makes it, in the character set of the LC_TIME locale (which
// may differ from that of LC_CTYPE), to code page 936.
std::string timeTextToCp936(std::string_view text);

}  // namespace resultset
