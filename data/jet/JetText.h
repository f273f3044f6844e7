#pragma once
// Jet 4.0 text as stored (UTF-16LE, or the compressed form marked by FF FE) turned into UTF-8.
#include <cstddef>
#include <string>

namespace data::jet {

// Appends UTF-16LE code units as UTF-8; surrogate pairs join, a lone surrogate becomes U+FFFD,
// an odd last byte is ignored.
void appendUtf16LeAsUtf8(const unsigned char* bytes, std::size_t length, std::string& out);

// True when the stored bytes can be a TEXT or MEMO value: plain UTF-16LE has whole code units,
// and so has every uncompressed run of the compressed form.
bool jetTextWellFormed(const unsigned char* bytes, std::size_t length);

// A stored TEXT or MEMO value as UTF-8: the compressed form (FF FE, then runs of one-byte
// characters and UTF-16LE pairs, toggled by a 0x00 byte) or plain UTF-16LE.
std::string decodeJetText(const unsigned char* bytes, std::size_t length);

// The most bytes decodeJetTextInto writes for `length` stored bytes.
constexpr std::size_t jetTextBound(std::size_t length) { return 2 * length + 3; }

// Decodes as decodeJetText does into `out`, which holds jetTextBound(length) bytes; returns the
// end of the text written.
char* decodeJetTextInto(const unsigned char* bytes, std::size_t length, char* out);

}  // namespace data::jet
