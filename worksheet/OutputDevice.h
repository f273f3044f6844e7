#pragma once
// Where the records go: every write is passed on whole, at once, with no buffering.
#include <cstddef>
#include <cstdint>

namespace worksheet {

class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Writes `size` bytes at the end of the output; throws WorksheetError ("写流出错") when the
    // output does not take all of them.
    virtual void write(const unsigned char* data, std::size_t size) = 0;
    // Writes `count` pieces that follow one another from `data`, piece i of sizes[i] bytes,
    // each passed on whole as one write(); stops at the first that fails, with its error.
    virtual void writeEach(const unsigned char* data, const std::uint16_t* sizes,
                           std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            write(data, sizes[i]);
            data += sizes[i];
        }
    }
    // Called once the last record is written: makes the output final (a file takes its name);
    // throws WorksheetError when it cannot.
    virtual void complete() {}
    // Releases the output, discarding it unless complete() succeeded; harmless when already
    // closed; never throws.
    virtual void close() noexcept {}
};

}  // namespace worksheet
