/*
 * Hands out whole pages of an open Jet file by number, through one descriptor held for the
 * object's lifetime. A read during a scan copies from a buffered run of up to 16 pages and refills
 * the run from the wanted page on a miss; an aside read uses the run but never replaces it. The
 * run keeps the bytes as stored, and only the caller's copy is unmasked. Const methods change this
 * buffer, so threads must not share one object without locking.
 */
#include "data/jet/JetPages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetKeyStream.h"

namespace data::jet {

JetPages::JetPages(const std::string& path, const JetFormat& format, std::uint64_t pageCount,
                   std::uint32_t pageKey)
    : format_(format), count_(pageCount), key_(pageKey) {
    fd_ = openDatabaseFile(path);
    struct stat status {};
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    if (::fstat(fd_, &status) != 0) {
        ::close(fd_);
        throw errors::databaseFileUnreadable();
    }
    identity_ = {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)};
}

std::string JetPages::pathOfDescriptor() const { return "/proc/self/fd/" + std::to_string(fd_); }

JetPages::~JetPages() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {
constexpr std::uint32_t kBlockPages = 16;
}  // namespace

std::size_t JetPages::readAt(unsigned char* to, std::size_t bytes, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < bytes) {
        // pread may deliver less than asked, so the loop goes on from what is done; end of file or
        // an error leaves a short count.
        const ssize_t n = ::pread(fd_, to + done, bytes - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool JetPages::fill(std::uint32_t number) const {
    // Emptied first, so a failed read leaves no page that inBlock() would accept.
    blockPages_ = 0;
    blockFirst_ = number;
    // Callers have checked number < count_, so this cannot wrap; page 95 of 100 gives 5.
    const std::uint64_t wanted = std::min<std::uint64_t>(kBlockPages, count_ - number);
    if (block_.size() < kBlockPages * format_.pageSize)
        block_.resize(kBlockPages * format_.pageSize);
    const std::size_t done =
        readAt(block_.data(), static_cast<std::size_t>(wanted) * format_.pageSize,
               std::uint64_t{number} * format_.pageSize);
    // A page cut short is dropped: 10000 bytes read with 4096-byte pages count as 2.
    blockPages_ = static_cast<std::uint32_t>(done / format_.pageSize);
    return blockPages_ > 0;
}

void JetPages::unmask(std::uint32_t number, unsigned char* page) const {
    if (key_ == 0) return;
    // The page number goes into the key, so equal pages are masked differently: key 0x01020304 on
    // page 5 gives the bytes 01 03 02 01.
    const std::uint32_t k = key_ ^ number;
    const unsigned char key[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                  static_cast<unsigned char>(k >> 16),
                                  static_cast<unsigned char>(k >> 24)};
    applyKeyStream(key, page, format_.pageSize);
}

bool JetPages::read(std::uint32_t number, unsigned char* out) const {
    if (number == 0 || number >= count_) return false;
    if (!inBlock(number) && !fill(number)) return false;
    std::memcpy(out, block_.data() + std::size_t{number - blockFirst_} * format_.pageSize,
                format_.pageSize);
    unmask(number, out);
    return true;
}

bool JetPages::readAside(std::uint32_t number, unsigned char* out) const {
    if (number == 0 || number >= count_) return false;
    if (inBlock(number)) {
        std::memcpy(out, block_.data() + std::size_t{number - blockFirst_} * format_.pageSize,
                    format_.pageSize);
    } else if (readAt(out, format_.pageSize, std::uint64_t{number} * format_.pageSize) !=
               format_.pageSize) {
        return false;
    }
    unmask(number, out);
    return true;
}

}  // namespace data::jet
