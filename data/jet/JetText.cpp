#include "data/jet/JetText.h"

#include "data/values/Utf8.h"

namespace data::jet {

namespace {

// Writes UTF-8 into a buffer the caller makes large enough, joining UTF-16 code units into code
// points across calls, so that a pair split between two runs of the compressed form still joins.
class Utf8Writer {
  public:
    explicit Utf8Writer(char* out) : p_(out) {}

    // A code unit below U+0080 outside a pair: the common case, one byte.
    bool ascii(char16_t u) {
        if (u >= 0x80 || high_ != 0) return false;
        *p_++ = static_cast<char>(u);
        return true;
    }
    void unit(char16_t u) {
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

// The most UTF-8 bytes `length` stored bytes can give: a one-byte character of the compressed
// form gives at most 2, a UTF-16 unit at most 3 (a lone surrogate's U+FFFD), a pair 4; and
// U+FFFD at the end for a pair left open.
constexpr std::size_t utf8Bound(std::size_t length) { return jetTextBound(length); }

// UTF-16LE code units as UTF-8, written at `w`.
void writeUtf16Le(const unsigned char* bytes, std::size_t length, Utf8Writer& w) {
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        const auto u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (!w.ascii(u)) w.unit(u);
    }
}

constexpr std::size_t kStackText = 1024;

// Whether the stored bytes are the compressed form: FF FE, then runs of one-byte characters and
// UTF-16LE units, each 0x00 byte switching from one kind of run to the other.
bool isCompressedForm(const unsigned char* bytes, std::size_t length) {
    return length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// Hands each character of the compressed form to `put` as a UTF-16 code unit; false when an
// uncompressed run ends in half a unit (which is not handed over).
template <typename Put>
bool walkCompressedForm(const unsigned char* bytes, std::size_t length, Put put) {
    bool compressed = true;
    std::size_t i = 2;
    while (i < length) {
        if (bytes[i] == 0x00) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            put(static_cast<char16_t>(bytes[i]));
            ++i;
        } else if (i + 1 < length) {
            put(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

char* decodeJetTextInto(const unsigned char* bytes, std::size_t length, char* out) {
    Utf8Writer w(out);
    if (isCompressedForm(bytes, length)) {
        // An odd last byte of an uncompressed run is left out.
        walkCompressedForm(bytes, length, [&w](char16_t u) {
            if (!w.ascii(u)) w.unit(u);
        });
        return w.finish();
    }
    writeUtf16Le(bytes, length, w);
    return w.finish();
}

void appendUtf16LeAsUtf8(const unsigned char* bytes, std::size_t length, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + utf8Bound(length));
    Utf8Writer w(out.data() + at);
    writeUtf16Le(bytes, length, w);
    out.resize(static_cast<std::size_t>(w.finish() - out.data()));
}

bool jetTextWellFormed(const unsigned char* bytes, std::size_t length) {
    if (!isCompressedForm(bytes, length)) return length % 2 == 0;
    return walkCompressedForm(bytes, length, [](char16_t) {});
}

std::string decodeJetText(const unsigned char* bytes, std::size_t length) {
    if (utf8Bound(length) <= kStackText) {
        char buffer[kStackText];
        const char* end = decodeJetTextInto(bytes, length, buffer);
        return std::string(buffer, static_cast<std::size_t>(end - buffer));
    }
    std::string out(utf8Bound(length), '\0');
    out.resize(static_cast<std::size_t>(decodeJetTextInto(bytes, length, out.data()) - out.data()));
    return out;
}

}  // namespace data::jet
