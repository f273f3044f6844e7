#pragma once
// The error every failure of the worksheet layer raises, and the one place its texts are worded.
// The texts are UTF-8 and meant for the user.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace worksheet {

class WorksheetError : public std::runtime_error {
  public:
    explicit WorksheetError(const std::string& message) : std::runtime_error(message) {}
};

// The worksheet file `fileName` (exactly as the caller passed it) cannot be made or replaced.
WorksheetError cannotCreateFile(std::string_view fileName);
// The output did not take a write, or the finished file could not be flushed and closed.
WorksheetError writeFailed();
// A text of column `columnName` (UTF-8) is too long for a LABEL record.
WorksheetError textTooLong(std::string_view columnName);
// The rows, with the heading row, do not fit a worksheet.
WorksheetError tooManyRows();

}  // namespace worksheet

namespace worksheet {

// The rows, with the heading row, do not fit a sheet of `rowLimit` rows.
WorksheetError tooManyRows(std::size_t rowLimit);
// A text of column `columnName` (UTF-8) is longer than an xlsx cell holds.
WorksheetError xlsxTextTooLong(std::string_view columnName);
// libxlsxwriter failed with its error code `code` while writing the file `fileName` (exactly as
// the caller passed it); the text is ours, by the code.
WorksheetError xlsxFailed(int code, std::string_view fileName);

}  // namespace worksheet
