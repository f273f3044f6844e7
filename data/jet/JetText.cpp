#include "data/jet/JetText.h"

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
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        w.unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
}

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

// Decodes into `out` (jetTextBound(length) bytes) and sets `wellFormed`; an odd last byte, of
// plain UTF-16LE or of an uncompressed run, is left out.
char* writeJetText(const unsigned char* bytes, std::size_t length, char* out, bool& wellFormed) {
    Utf8Writer w(out);
    if (isCompressedForm(bytes, length)) {
        wellFormed = walkCompressedForm(bytes, length, [&w](char16_t u) { w.unit(u); });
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
