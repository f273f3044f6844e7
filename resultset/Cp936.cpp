#include "resultset/Cp936.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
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
        append(out, input, leadLength, isTrail);
        return out;
    }

    // The same, appended to `out`.
    void append(std::string& out, std::string_view input, std::size_t (*leadLength)(unsigned char),
                bool (*isTrail)(unsigned char)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            for (const char c : input) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
            return;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(out.size() + input.size() + 8);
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
    }

    // The code page 936 bytes of one whole character given as its UTF-8 bytes, as a memo entry
    // (see CharacterMemo); kNotMemo when it has none there.
    std::uint16_t oneCharacter(const char* utf8, std::size_t size);

  private:
    iconv_t cd_;
};

// A memo entry: 0 for a character not asked yet, kNotMemo for one whose text goes to iconv whole,
// 0x100 | b for a single byte b, else the two bytes, lead byte high (a lead byte is 0x81 or more).
constexpr std::uint16_t kNotAsked = 0;
constexpr std::uint16_t kNotMemo = 1;

std::uint16_t Converter::oneCharacter(const char* utf8, std::size_t size) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return kNotMemo;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8);
    std::size_t inLeft = size;
    unsigned char buffer[8];
    char* o = reinterpret_cast<char*>(buffer);
    std::size_t oLeft = sizeof buffer;
    const std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
    const std::size_t written = sizeof buffer - oLeft;
    if (r != 0 || inLeft != 0) return kNotMemo;  // not in the code page, or not plainly so
    if (written == 1) return static_cast<std::uint16_t>(0x100 | buffer[0]);
    if (written == 2 && buffer[0] >= 0x81)
        return static_cast<std::uint16_t>(buffer[0] << 8 | buffer[1]);
    return kNotMemo;
}

Converter& toCp936Converter() {
    static Converter converter("CP936", "UTF-8");
    return converter;
}

// What iconv makes of each character of the Basic Multilingual Plane, asked once per character
// the first time it is met. The code page has no shift state, so a well-formed text converts
// character by character to what iconv makes of it whole.
std::uint16_t memoOf(char32_t c, const char* utf8, std::size_t size) {
    static std::uint16_t memo[0x10000];
    std::uint16_t& entry = memo[c];
    if (entry == kNotAsked) entry = toCp936Converter().oneCharacter(utf8, size);
    return entry;
}

// Converts the well-formed text `utf8` from the memo into `to`, which has room for as many
// bytes as the text has (no character takes more bytes in the code page than in UTF-8);
// returns the end of what was made, or null when a byte is malformed or a character is not in
// the memo.
char* convertFromMemo(std::string_view utf8, char* to) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    while (p < end) {
        // Code page 936 keeps 0x00-0x7F as they are: eight such bytes at a time, then one.
        while (end - p >= 8) {
            std::uint64_t eight;
            std::memcpy(&eight, p, sizeof eight);
            if ((eight & 0x8080808080808080u) != 0) break;
            std::memcpy(to, &eight, sizeof eight);
            to += 8;
            p += 8;
        }
        if (p == end) break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            ++p;
            continue;
        }
        char32_t c;
        std::size_t n;
        if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isUtf8Trail(p[1])) {
            c = static_cast<char32_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && end - p >= 3 && isUtf8Trail(p[1]) &&
                   isUtf8Trail(p[2]) && (lead != 0xE0 || p[1] >= 0xA0) &&
                   (lead != 0xED || p[1] < 0xA0)) {
            c = static_cast<char32_t>((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            n = 3;
        } else {
            return nullptr;
        }
        const std::uint16_t entry = memoOf(c, reinterpret_cast<const char*>(p), n);
        if (entry == kNotMemo) return nullptr;
        if (entry < 0x200) {
            *to++ = static_cast<char>(entry & 0xFF);
        } else {
            *to++ = static_cast<char>(entry >> 8);
            *to++ = static_cast<char>(entry & 0xFF);
        }
        p += n;
    }
    return to;
}

// Appends the conversion of `utf8` to `out` from the memo; false, and `out` as it was, when the
// memo cannot make it.
bool appendFromMemo(std::string& out, std::string_view utf8) {
    char room[256];
    if (utf8.size() <= sizeof room) {
        const char* end = convertFromMemo(utf8, room);
        if (end == nullptr) return false;
        out.append(room, static_cast<std::size_t>(end - room));
        return true;
    }
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    const char* end = convertFromMemo(utf8, out.data() + start);
    out.resize(end == nullptr ? start : static_cast<std::size_t>(end - out.data()));
    return end != nullptr;
}

}  // namespace

std::string toCp936(std::string_view utf8) {
    std::string out;
    appendCp936(out, utf8);
    return out;
}

char* toCp936At(std::string_view utf8, char* out) { return convertFromMemo(utf8, out); }

void appendCp936(std::string& out, std::string_view utf8) {
    if (appendFromMemo(out, utf8)) return;
    toCp936Converter().append(out, utf8, utf8SequenceLength, isUtf8Trail);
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
