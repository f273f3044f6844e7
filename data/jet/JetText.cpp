#include "data/jet/JetText.h"

#include <cstdint>
#include <cstring>

#include "data/values/Utf8.h"

namespace data::jet {

namespace {

// Writes UTF-8 into a buffer the caller makes large enough, joining UTF-16 code units into code
// points across calls, so that a pair split between two runs of the compressed form still joins.
class Utf8Writer {
  public:
    explicit Utf8Writer(char* out) : p_(out) {}

    void unit(char16_t u) {
        // A code unit below U+0080 outside a pair: the common case, one byte.
        if (u < 0x80 && high_ == 0) {
            *p_++ = static_cast<char>(u);
            return;
        }
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                codePoint(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
                return;
            }
            codePoint(0xFFFD);
            high_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            codePoint(0xFFFD);
        } else {
            codePoint(u);
        }
    }
    // A run of one-byte characters of the compressed form, from `p` to the next 0x00 byte or
    // `end`; returns where it stopped.
    const unsigned char* oneByteRun(const unsigned char* p, const unsigned char* end) {
        if (high_ != 0 && p < end && *p != 0x00) unit(*p++);  // after half a pair
        char* o = p_;
        // Eight characters at a time while they are all below 0x80 and none is 0x00: then they
        // are their own UTF-8.
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if ((word & highs) != 0 || ((word - ones) & ~word & highs) != 0) break;
            std::memcpy(o, p, sizeof word);
            o += 8;
            p += 8;
        }
        for (; p < end && *p != 0x00; ++p) {
            const unsigned char b = *p;
            if (b < 0x80) {
                *o++ = static_cast<char>(b);
            } else {
                *o++ = static_cast<char>(0xC0 | (b >> 6));
                *o++ = static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        p_ = o;
        return p;
    }
    // UTF-16LE code units from `p` while a whole unit is left before `end` and, when
    // `untilZero`, while the next byte is not 0x00 (the end of an uncompressed run of the
    // compressed form); returns where it stopped.
    const unsigned char* unitRun(const unsigned char* p, const unsigned char* end, bool untilZero) {
        char* o = p_;
        for (; end - p >= 2 && !(untilZero && *p == 0x00); p += 2) {
            const auto u = static_cast<char16_t>(p[0] | (p[1] << 8));
            if (high_ != 0 || (u >= 0xD800 && u <= 0xDFFF)) {
                p_ = o;
                unit(u);
                o = p_;
            } else if (u < 0x80) {
                *o++ = static_cast<char>(u);
            } else if (u < 0x800) {
                *o++ = static_cast<char>(0xC0 | (u >> 6));
                *o++ = static_cast<char>(0x80 | (u & 0x3F));
            } else {
                *o++ = static_cast<char>(0xE0 | (u >> 12));
                *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        p_ = o;
        return p;
    }
    // Ends the text; returns the end of what was written.
    char* finish() {
        if (high_ != 0) codePoint(0xFFFD);
        high_ = 0;
        return p_;
    }

  private:
    void codePoint(char32_t c) { p_ = values::writeUtf8(p_, c); }

    char* p_;
    char16_t high_ = 0;
};

// UTF-16LE code units as UTF-8, written at `w`.
void writeUtf16Le(const unsigned char* bytes, std::size_t length, Utf8Writer& w) {
    w.unitRun(bytes, bytes + length, false);
}

// Whether the stored bytes are the compressed form: FF FE, then runs of one-byte characters and
// UTF-16LE units, each 0x00 byte switching from one kind of run to the other.
bool isCompressedForm(const unsigned char* bytes, std::size_t length) {
    return length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// The compressed form written at `w`, a run at a time; false when an uncompressed run ends in
// half a unit (which is not written).
bool writeCompressedForm(const unsigned char* bytes, std::size_t length, Utf8Writer& w) {
    const unsigned char* p = bytes + 2;
    const unsigned char* end = bytes + length;
    bool compressed = true;
    while (p < end) {
        if (*p == 0x00) {
            compressed = !compressed;
            ++p;
        } else if (compressed) {
            p = w.oneByteRun(p, end);
        } else {
            p = w.unitRun(p, end, true);
            if (p + 1 == end && *p != 0x00) return false;
        }
    }
    return true;
}

// Decodes into `out` (jetTextBound(length) bytes) and sets `wellFormed`; an odd last byte, of
// plain UTF-16LE or of an uncompressed run, is left out.
char* writeJetText(const unsigned char* bytes, std::size_t length, char* out, bool& wellFormed) {
    Utf8Writer w(out);
    if (isCompressedForm(bytes, length)) {
        wellFormed = writeCompressedForm(bytes, length, w);
    } else {
        wellFormed = length % 2 == 0;
        writeUtf16Le(bytes, length, w);
    }
    return w.finish();
}

// Decodes into a string; false when the bytes are not well formed and `checked` asks for them to
// be.
bool jetTextAsString(const unsigned char* bytes, std::size_t length, bool checked,
                     std::string& out) {
    bool wellFormed = true;
    if (jetTextBound(length) <= kStackText) {
        char buffer[kStackText];
        const char* end = writeJetText(bytes, length, buffer, wellFormed);
        if (checked && !wellFormed) return false;
        out.assign(buffer, static_cast<std::size_t>(end - buffer));
        return true;
    }
    out.resize(jetTextBound(length));
    const char* end = writeJetText(bytes, length, out.data(), wellFormed);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return !checked || wellFormed;
}

}  // namespace

char* decodeWellFormedJetTextInto(const unsigned char* bytes, std::size_t length, char* out) {
    bool wellFormed = true;
    char* end = writeJetText(bytes, length, out, wellFormed);
    return wellFormed ? end : nullptr;
}

bool decodeWellFormedJetText(const unsigned char* bytes, std::size_t length, std::string& out) {
    return jetTextAsString(bytes, length, true, out);
}

void appendUtf16LeAsUtf8(const unsigned char* bytes, std::size_t length, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + jetTextBound(length));
    Utf8Writer w(out.data() + at);
    writeUtf16Le(bytes, length, w);
    out.resize(static_cast<std::size_t>(w.finish() - out.data()));
}

std::string decodeJetText(const unsigned char* bytes, std::size_t length) {
    std::string out;
    jetTextAsString(bytes, length, false, out);
    return out;
}

}  // namespace data::jet
