#pragma once
// Where the records go: every write is passed on whole, at once, with no buffering.
#include <cstddef>

namespace worksheet {

class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Writes `size` bytes at the end of the output; throws WorksheetError ("写流出错") when the
    // output does not take all of them.
    virtual void write(const unsigned char* data, std::size_t size) = 0;
    // Called once the last record is written: makes the output final (a file takes its name);
    // throws WorksheetError when it cannot.
    virtual void complete() {}
    // Releases the output, discarding it unless complete() succeeded; harmless when already
    // closed; never throws.
    virtual void close() noexcept {}
};

}  // namespace worksheet
