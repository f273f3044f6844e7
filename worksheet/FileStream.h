#pragma once
// An open file written unbuffered: every write is one write(2) call, made inline, since every
// cell of an export makes two.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "worksheet/OutputDevice.h"

namespace worksheet {

class FileStream final : public OutputDevice {
  public:
    // Takes over the open descriptor `fd`.
    explicit FileStream(int fd) : fd_(fd) {}
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // One write(2) call (repeated only when interrupted before writing anything); throws
    // WorksheetError ("写流出错") when the file does not take every byte.
    void write(const unsigned char* data, std::size_t size) override {
        if (fd_ < 0) failed();
        writeOnce(data, size);
    }
    // write() for each of `count` pieces that follow one another from `data`, piece i of
    // sizes[i] bytes: one write(2) call each, in a loop of their own.
    void writeEach(const unsigned char* data, const std::uint16_t* sizes,
                   std::size_t count) override {
        if (fd_ < 0) failed();
        for (const std::uint16_t* end = sizes + count; sizes != end; ++sizes) {
            const std::size_t size = *sizes;
            writeOnce(data, size);
            data += size;
        }
    }
    // Flushes the file to its disk, then closes it; throws WorksheetError ("写流出错") when
    // either fails. The descriptor is closed afterwards in any case.
    void syncAndClose();
    // Closes the file descriptor, once.
    void close() noexcept override;
    // Whether the file is still open.
    bool isOpen() const { return fd_ >= 0; }

  private:
    // Throws WorksheetError ("写流出错").
    [[noreturn]] static void failed();
    // One write(2) call of `size` bytes to the open descriptor, repeated only when interrupted
    // before writing anything; failed() when the file does not take every byte.
    void writeOnce(const unsigned char* data, std::size_t size) {
        ssize_t written;
        do {
            written = ::write(fd_, data, size);
        } while (written < 0 && errno == EINTR);
        if (written < 0 || static_cast<std::size_t>(written) != size) failed();
    }

    int fd_ = -1;
};

}  // namespace worksheet
