#pragma once
// The worksheet file: created empty, locked against others, written unbuffered with write(2).
#include <string>

#include "worksheet/OutputDevice.h"

namespace worksheet {

class FileStream : public OutputDevice {
  public:
    // Creates (or empties) `fileName` for reading and writing; throws WorksheetError
    // "不能创建文件 <fileName>" when it cannot be created or someone else holds it locked.
    explicit FileStream(const std::string& fileName);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // One write(2) call (repeated only when interrupted before writing anything).
    void write(const unsigned char* data, std::size_t size) override;
    // Closes the file descriptor, once.
    void close() noexcept override;
    // Whether the file is still open.
    bool isOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace worksheet
