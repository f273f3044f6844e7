/*
 * Folds UTF-8 text to lower case and orders texts without regard to case. foldCase decodes
 * two-byte sequences, maps their code points through lowerOf and copies longer sequences and stray
 * bytes as they are. compareIgnoringCase walks both texts byte by byte and folds them whole once
 * it meets a non-ASCII byte before a difference has settled the order.
 */
#include "data/values/CaseFold.h"

#include <algorithm>

#include "data/values/Utf8.h"

namespace data::values {
namespace {

// The lower-case letter of a code point below U+0800 (the ones a two-byte sequence holds).
char32_t lowerOf(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(lowerAscii(static_cast<char>(c)));
    if (c < 0xC0) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // These Cyrillic capitals lie 80 below their small letters, not 32: 0x401 gives 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // In these two runs the capital is the odd code point and its small letter the next one:
        // 0x139 becomes 0x13A, while 0x100, outside them, becomes 0x101.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    return c;
}

}  // namespace

std::string foldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += lowerAscii(static_cast<char>(c));
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters that fold; everything else is copied.
        if ((c & 0xE0) == 0xC0 && i + 1 < s.size() &&
            (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Five bits come from the lead byte and six from the next: C3 89 gives 0xC9, which
            // folds to 0xE9 and is written as C3 A9.
            char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) |
                          (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            appendUtf8(out, lowerOf(cp));
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
    const auto folded = [&a, &b] {
        const std::string x = foldCase(a), y = foldCase(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]),
                            y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) return folded();
        const char lx = lowerAscii(static_cast<char>(x)), ly = lowerAscii(static_cast<char>(y));
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    // Only the longer text has bytes left here, so at most one of the two loops runs.
    for (std::size_t i = n; i < a.size(); ++i)
        if (static_cast<unsigned char>(a[i]) >= 0x80) return folded();
    for (std::size_t i = n; i < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) >= 0x80) return folded();
    return a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return compareIgnoringCase(a, b) == 0;
}

}  // namespace data::values
