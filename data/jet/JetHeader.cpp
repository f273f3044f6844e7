#include "data/jet/JetHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetKeyStream.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetText.h"

namespace data::jet {

namespace {

// The byte that tells the versions apart; it lies at the same place in all of them.
constexpr std::size_t kVersionOffset = 0x14;
constexpr double kLastJetDay = 2958466;  // 10000-01-01

using errors::ErrorCode;

[[noreturn]] void notJet4(ErrorCode what) { throw errors::notJet4Database(what); }

// The version byte of a Jet 3 file signed "Standard Jet DB"; Jet 4's is its format's.
constexpr unsigned kJet3Version = 0;

// Closes a descriptor when it goes out of scope.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// Reads up to `length` bytes from where the file stands; returns how many were read.
std::size_t readFully(int fd, unsigned char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// True when the `length` decoded password bytes, `units` characters before the end mark, can be
// a password someone typed: printable characters, surrogates in pairs, and only zeros after
// the end mark. A damaged creation date or password field decodes to something else.
bool wellFormedPassword(const unsigned char* bytes, std::size_t length, std::size_t units) {
    for (std::size_t i = units * 2; i < length; ++i)
        if (bytes[i] != 0) return false;
    for (std::size_t k = 0; k < units; ++k) {
        const unsigned u = readU16(bytes + 2 * k);
        if (u < 0x20 || u == 0x7F || u == 0xFFFE || u == 0xFFFF) return false;
        if (u >= 0xDC00 && u <= 0xDFFF) return false;  // a low surrogate without its high one
        if (u >= 0xD800 && u <= 0xDBFF) {
            const unsigned next = k + 1 < units ? readU16(bytes + 2 * (k + 1)) : 0;
            if (next < 0xDC00 || next > 0xDFFF) return false;
            ++k;
        }
    }
    return true;
}

bool startsWith(const unsigned char* p, std::size_t n, const char* magic) {
    const std::size_t m = std::strlen(magic);
    return n >= m && std::memcmp(p, magic, m) == 0;
}

}  // namespace

int openDatabaseFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw errors::databaseFileMissing();
        // A socket cannot be opened at all; it is still not a plain file.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            notJet4(ErrorCode::NotJet4NotRegularFile);
        throw errors::databaseFileUnreadable();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) notJet4(ErrorCode::NotJet4Folder);
        if (st.st_mode != 0) notJet4(ErrorCode::NotJet4NotRegularFile);
        throw errors::databaseFileUnreadable();
    }
    // A plain file reads the same with or without O_NONBLOCK; it is cleared all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

JetHeader readJetHeader(const std::string& path) {
    const int fd = openDatabaseFile(path);
    FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw errors::databaseFileUnreadable();

    // The version byte tells the format and with it the page size: the bytes up to it first,
    // the rest of page 0 after.
    unsigned char identity[kVersionOffset + 1];
    const std::size_t got = readFully(fd, identity, sizeof identity);
    if (got == 0) notJet4(ErrorCode::NotJet4EmptyFile);
    const unsigned char* p = identity;
    // Bytes 0..3 are 00 01 00 00; the engine name follows from byte 4.
    const bool jetMagic = got > kVersionOffset && p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0;
    if (!jetMagic) notJet4(ErrorCode::NotJet4UnknownFormat);
    // ACE is named by its own signature, whatever its version byte; a Jet file's version byte
    // is Jet 3 or Jet 4, and any other is a format this reader does not know.
    if (startsWith(p + 4, got - 4, "Standard ACE DB")) notJet4(ErrorCode::NotJet4Ace);
    if (!startsWith(p + 4, got - 4, "Standard Jet DB")) notJet4(ErrorCode::NotJet4UnknownFormat);
    const unsigned version = p[kVersionOffset];
    JetHeader header;
    header.format = jetFormatOf(version);
    if (header.format == nullptr)
        notJet4(version == kJet3Version ? ErrorCode::NotJet4Jet3 : ErrorCode::NotJet4UnknownFormat);
    const std::size_t pageSize = header.format->pageSize;
    header.page.assign(pageSize, 0);
    std::memcpy(header.page.data(), identity, got);
    const std::size_t rest = readFully(fd, header.page.data() + got, pageSize - got);
    // A Jet file is made of whole pages, at least the header, a map and the catalog.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (got + rest < pageSize || size % pageSize != 0 || size < 3 * pageSize)
        throw errors::databaseDamaged();
    header.pageCount = size / pageSize;
    return header;
}

void unmaskHeader(const JetFormat& format, unsigned char* page0) {
    static const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    applyKeyStream(key, page0 + format.header.maskedStart, format.header.maskedLength);
}

std::uint32_t pageKey(const JetFormat& format, const unsigned char* unmaskedPage0) {
    return readU32(unmaskedPage0 + format.header.pageKeyOffset);
}

bool plausibleCreationDate(const JetFormat& format, const unsigned char* unmaskedPage0) {
    const double created = readDouble(unmaskedPage0 + format.header.creationDateOffset);
    return std::isfinite(created) && created >= 0 && created < kLastJetDay;
}

std::optional<std::string> storedPassword(const JetFormat& format, const unsigned char* page0) {
    // The mask is the integer part of the creation date, clamped as a 32-bit integer.
    const double created = readDouble(page0 + format.header.creationDateOffset);
    std::int32_t maskValue = 0;
    if (std::isnan(created))
        maskValue = 0;
    else if (created >= 2147483647.0)
        maskValue = std::numeric_limits<std::int32_t>::max();
    else if (created <= -2147483648.0)
        maskValue = std::numeric_limits<std::int32_t>::min();
    else
        maskValue = static_cast<std::int32_t>(created);
    const auto m = static_cast<std::uint32_t>(maskValue);
    const unsigned char mask[4] = {
        static_cast<unsigned char>(m), static_cast<unsigned char>(m >> 8),
        static_cast<unsigned char>(m >> 16), static_cast<unsigned char>(m >> 24)};
    const std::size_t length = format.header.passwordLength;
    std::vector<unsigned char> bytes(length);
    std::size_t units = 0;
    bool ended = false;
    bool any = false;
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = page0[format.header.passwordOffset + i] ^ mask[i % 4];
        if (bytes[i] != 0) any = true;
    }
    if (!any) return std::nullopt;
    // Jet 4.0 stores the password as UTF-16LE, ended by a zero code unit or by its field's end.
    for (std::size_t i = 0; i + 1 < length && !ended; i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            ended = true;
        else
            ++units;
    }
    if (!wellFormedPassword(bytes.data(), length, units)) throw errors::databaseDamaged();
    std::string utf8;
    appendUtf16LeAsUtf8(bytes.data(), units * 2, utf8);
    return utf8;
}

}  // namespace data::jet
