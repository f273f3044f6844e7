#pragma once
// Jet 4.0 text as stored (UTF-16LE, or the compressed form marked by FF FE) turned into UTF-8.
#include <cstddef>
#include <string>

namespace data::jet {

// Appends UTF-16LE code units as UTF-8; surrogate pairs join, a lone surrogate becomes U+FFFD,
// an odd last byte is ignored.
void appendUtf16LeAsUtf8(const unsigned char* bytes, std::size_t length, std::string& out);

// A stored TEXT or MEMO value as UTF-8: the compressed form (FF FE, then runs of one-byte
// characters and UTF-16LE pairs, toggled by a 0x00 byte) or plain UTF-16LE.
std::string decodeJetText(const unsigned char* bytes, std::size_t length);

// The most UTF-8 bytes `length` stored bytes can give: a one-byte character of the compressed
// form gives at most 2, a UTF-16 unit at most 3 (a lone surrogate's U+FFFD), a pair 4; and
// U+FFFD at the end for a pair left open.
constexpr std::size_t jetTextBound(std::size_t length) { return 2 * length + 3; }

// A text whose bound fits in this many bytes can be decoded on the stack.
constexpr std::size_t kStackText = 1024;

// Stored bytes are well formed, and can be a TEXT or MEMO value, when plain UTF-16LE has whole
// code units and so has every uncompressed run of the compressed form. The two below decode in
// one pass and say whether they were.

// Decodes as decodeJetText does into `out`, which holds jetTextBound(length) bytes; returns the
// end of the text written, or null when the bytes are not well formed.
char* decodeWellFormedJetTextInto(const unsigned char* bytes, std::size_t length, char* out);

// As decodeJetText into `out`; false, with `out` unspecified, when the bytes are not well formed.
bool decodeWellFormedJetText(const unsigned char* bytes, std::size_t length, std::string& out);

}  // namespace data::jet
