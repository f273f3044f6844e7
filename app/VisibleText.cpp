/*
 * Walks a text one UTF-8 character at a time, either to build a displayable copy or to check it.
 * Both public functions step by the length that one shared decoder returns, so they agree on what
 * counts as malformed.
 */
#include "app/VisibleText.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 character at the start of `rest`, 0 when it is none.
std::size_t characterLength(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    // Needs a non-empty `rest`; both callers' loops guarantee it.
    const unsigned char first = byte(0);
    std::size_t length = 0;
    unsigned lowest = 0;
    if (first < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0, as stray
    // continuation bytes do.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (rest.size() < length) return 0;
    // The mask keeps the lead byte's payload bits: for E2 82 AC it is 0x0F, giving 2, then 0x82,
    // then 0x20AC.
    unsigned code = first & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isControl(std::string_view character) {
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return first < 0x20 || first == 0x7F;
    // U+0080 to U+009F, the second set of control characters.
    return character.size() == 2 && first == 0xC2 &&
           static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text.substr(at));
        // A malformed byte is taken alone, so the loop still advances and a valid character right
        // after it survives.
        const std::string_view character = text.substr(at, length == 0 ? 1 : length);
        if (length != 0 && !isControl(character)) {
            shown += character;
        } else {
            for (const char c : character) {
                char escaped[5];
                // The cast stops a negative char from widening past two digits; four characters
                // and the null fill `escaped`.
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
                shown += escaped;
            }
        }
        at += character.size();
    }
    return shown;
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}
