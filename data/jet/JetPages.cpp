#include "data/jet/JetPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetKeyStream.h"

namespace data::jet {

JetPages::JetPages(const std::string& path, std::uint64_t pageCount, std::uint32_t pageKey)
    : count_(pageCount), key_(pageKey) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw errors::databaseFileUnreadable();
}

JetPages::~JetPages() {
    if (fd_ >= 0) ::close(fd_);
}

bool JetPages::read(std::uint32_t number, unsigned char* out) const {
    if (number == 0 || number >= count_) return false;
    std::size_t done = 0;
    const auto at = static_cast<off_t>(number) * static_cast<off_t>(kPageSize);
    while (done < kPageSize) {
        const ssize_t n = ::pread(fd_, out + done, kPageSize - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    if (key_ != 0) {
        const std::uint32_t k = key_ ^ number;
        const unsigned char key[4] = {
            static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
            static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
        applyKeyStream(key, out, kPageSize);
    }
    return true;
}

}  // namespace data::jet
