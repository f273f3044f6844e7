/*
 * Converts a column name to UTF-8 for messages and does not fail on bad bytes: iconv converts as
 * far as it can, the loop replaces what stopped it with "?" and goes on behind it.
 */
#include "ColumnLabel.h"

#include <iconv.h>

#include <cerrno>

namespace worksheet {

std::string columnLabel(std::string_view name) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter each non-ASCII byte gives its own "?", so a two-byte character shows
        // as two.
        for (unsigned char c : name) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    char* in = const_cast<char*>(name.data());
    std::size_t inLeft = name.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // An undefined or cut-off sequence: one "?" for its lead byte (and a trail byte).
        const unsigned char lead = static_cast<unsigned char>(*in);
        std::size_t skip = 1;
        if (lead >= 0x81 && lead <= 0xFE && inLeft >= 2) {
            const unsigned char trail = static_cast<unsigned char>(in[1]);
            // Bytes 81 20 skip only the lead, as 20 is no trail byte, and the space is kept.
            if (trail >= 0x40 && trail <= 0xFE) skip = 2;
        }
        out += '?';
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    return out;
}

}  // namespace worksheet
