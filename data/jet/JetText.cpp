#include "data/jet/JetText.h"

namespace data::jet {

namespace {

void appendCodePoint(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Joins UTF-16 code units into code points across calls, so that a pair split between two
// runs of the compressed form still joins.
class Utf16Joiner {
  public:
    explicit Utf16Joiner(std::string& out) : out_(out) {}
    void unit(char16_t u) {
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                appendCodePoint(
                    0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (u - 0xDC00), out_);
                high_ = 0;
                return;
            }
            appendCodePoint(0xFFFD, out_);
            high_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendCodePoint(0xFFFD, out_);
        } else {
            appendCodePoint(u, out_);
        }
    }
    void finish() {
        if (high_ != 0) appendCodePoint(0xFFFD, out_);
        high_ = 0;
    }

  private:
    std::string& out_;
    char16_t high_ = 0;
};

}  // namespace

void appendUtf16LeAsUtf8(const unsigned char* bytes, std::size_t length, std::string& out) {
    Utf16Joiner joiner(out);
    for (std::size_t i = 0; i + 1 < length; i += 2)
        joiner.unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    joiner.finish();
}

bool jetTextWellFormed(const unsigned char* bytes, std::size_t length) {
    if (length < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return length % 2 == 0;
    bool compressed = true;
    std::size_t i = 2;
    while (i < length) {
        if (bytes[i] == 0x00) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            ++i;
        } else if (i + 1 < length) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::string decodeJetText(const unsigned char* bytes, std::size_t length) {
    std::string out;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        out.reserve(length);
        Utf16Joiner joiner(out);
        bool compressed = true;
        std::size_t i = 2;
        while (i < length) {
            if (bytes[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                joiner.unit(bytes[i]);
                ++i;
            } else if (i + 1 < length) {
                joiner.unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        joiner.finish();
        return out;
    }
    out.reserve(length + length / 2);
    appendUtf16LeAsUtf8(bytes, length, out);
    return out;
}

}  // namespace data::jet
