#include "worksheet/FileStream.h"

#include <unistd.h>

#include <cerrno>

#include "worksheet/WorksheetError.h"

namespace worksheet {

FileStream::~FileStream() { close(); }

void FileStream::write(const unsigned char* data, std::size_t size) {
    if (fd_ < 0) throw writeFailed();
    ssize_t written;
    do {
        written = ::write(fd_, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 || static_cast<std::size_t>(written) != size) throw writeFailed();
}

void FileStream::syncAndClose() {
    if (fd_ < 0) throw writeFailed();
    const bool synced = ::fsync(fd_) == 0;
    // close(2) is not repeated after EINTR: on Linux the descriptor is gone either way.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) throw writeFailed();
}

void FileStream::close() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace worksheet
