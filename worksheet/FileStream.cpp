#include "worksheet/FileStream.h"

#include <unistd.h>

#include <cerrno>

#include "worksheet/WorksheetError.h"

namespace worksheet {

FileStream::~FileStream() { close(); }

void FileStream::failed() { throw writeFailed(); }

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
