#include "worksheet/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "worksheet/ExportToWorksheet.h"

namespace worksheet {

FileStream::FileStream(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) throw WorksheetError("不能创建文件 " + fileName);
    // Nobody else may use the file until the export closes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw WorksheetError("不能创建文件 " + fileName);
    }
    fd_ = fd;
}

FileStream::~FileStream() { close(); }

void FileStream::write(const unsigned char* data, std::size_t size) {
    if (fd_ < 0) throw WorksheetError("写流出错");
    ssize_t written;
    do {
        written = ::write(fd_, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 || static_cast<std::size_t>(written) != size) throw WorksheetError("写流出错");
}

void FileStream::close() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace worksheet
