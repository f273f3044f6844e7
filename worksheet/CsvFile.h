#pragma once
// A csv file: UTF-8 with a byte-order mark, CRLF line ends, fields quoted as RFC 4180 says,
// numbers and dates in the forms the xlsx file holds and shows.
#include <string>
#include <string_view>

#include "worksheet/OutputDevice.h"
#include "worksheet/RowWriter.h"

namespace worksheet {

class CsvFile : public RowWriter {
  public:
    // Writes to `device` (the byte-order mark first), in pieces of up to 64 KiB.
    explicit CsvFile(OutputDevice& device);

    void putCell(int column, const TypedCell& cell) override;
    void endRow() override;
    void finish() override;

    // `field` as it stands in a record: in double quotes, its quotes doubled, when it holds a
    // quote, a comma, a carriage return or a line feed; otherwise as it is.
    static std::string quoted(std::string_view field);

  private:
    void append(std::string_view bytes);
    void flush();

    OutputDevice& device_;
    std::string buffer_;
    bool rowStarted_ = false;
};

}  // namespace worksheet
