#include "resultset/Cp936.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace resultset {
namespace {

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a malformed lead byte).
std::size_t utf8SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

bool isUtf8Trail(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the code page 936 sequence that starts with byte c.
std::size_t cp936SequenceLength(unsigned char c) { return (c >= 0x81 && c <= 0xFE) ? 2 : 1; }

bool isCp936Trail(unsigned char c) { return c >= 0x40 && c <= 0xFE; }

std::size_t singleByte(unsigned char) { return 1; }

// One conversion direction, opened once and reused for every call.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; an unconvertible or malformed sequence becomes one "?": it is skipped by
    // the length its lead byte announces, or up to the first byte that is not a trail byte.
    std::string run(std::string_view input, std::size_t (*leadLength)(unsigned char),
                    bool (*isTrail)(unsigned char)) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            for (const char c : input) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(input.size() + 8);
        char buffer[1024];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* o = buffer;
            std::size_t oLeft = sizeof buffer;
            std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending sequence.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            std::size_t n = leadLength(static_cast<unsigned char>(*in));
            if (n > inLeft) n = inLeft;
            // A multi-byte sequence is only skipped whole when its trail bytes belong to it.
            for (std::size_t k = 1; k < n; ++k) {
                if (!isTrail(static_cast<unsigned char>(in[k]))) {
                    n = k;
                    break;
                }
            }
            out += '?';
            in += n;
            inLeft -= n;
        }
        return out;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string toCp936(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    static Converter converter("CP936", "UTF-8");
    return converter.run(utf8, utf8SequenceLength, isUtf8Trail);
}

std::string fromCp936(std::string_view cp936) {
    if (isAscii(cp936)) return std::string(cp936);
    static Converter converter("UTF-8", "CP936");
    return converter.run(cp936, cp936SequenceLength, isCp936Trail);
}

std::string timeTextToCp936(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    // strftime writes the texts of the LC_TIME locale in that locale's own character set,
    // whatever LC_CTYPE says; glibc names that set for the LC_TIME category alone.
    const char* codeset = nl_langinfo(_NL_TIME_CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "UTF-8") == 0)
        return toCp936(text);
    // Opened once for the character set, and again only when that changes.
    static std::string openedFor;
    static std::unique_ptr<Converter> converter;
    if (!converter || openedFor != codeset) {
        converter = std::make_unique<Converter>("CP936", codeset);
        openedFor = codeset;
    }
    return converter->run(text, singleByte, isCp936Trail);
}

}  // namespace resultset
