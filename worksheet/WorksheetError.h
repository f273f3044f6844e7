#pragma once
// The error every failure of the worksheet layer raises: its code, the arguments its text names
// and that text, UTF-8 and meant for the user, worded once for each code by worksheetErrorText.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace worksheet {

enum class ErrorCode {
    CannotCreateFile,  // the file cannot be made or replaced; argument: its name as passed
    WriteFailed,       // the output did not take a write, or could not be flushed and closed
    TextTooLong,       // a text too long for a LABEL record; argument: the column's name
    TooManyRows,       // the rows, with the heading row, do not fit a sheet; argument: its rows
    XlsxTextTooLong,   // a text too long for an xlsx cell; argument: the column's name
    XlsxFailed,        // libxlsxwriter failed; argument: its error code, in decimal digits
};

// The text of `code` with its arguments (as ErrorCode lists them; missing ones are empty).
std::string worksheetErrorText(ErrorCode code, const std::vector<std::string>& arguments = {});

class WorksheetError : public std::runtime_error {
  public:
    explicit WorksheetError(ErrorCode code, std::vector<std::string> arguments = {})
        : std::runtime_error(worksheetErrorText(code, arguments)),
          code_(code),
          arguments_(std::move(arguments)) {}

    ErrorCode code() const { return code_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

  private:
    ErrorCode code_;
    std::vector<std::string> arguments_;
};

// The worksheet file `fileName` (exactly as the caller passed it) cannot be made or replaced.
WorksheetError cannotCreateFile(std::string_view fileName);
// The output did not take a write, or the finished file could not be flushed and closed.
WorksheetError writeFailed();
// A text of column `columnName` (UTF-8) is too long for a LABEL record.
WorksheetError textTooLong(std::string_view columnName);
// The rows, with the heading row, do not fit a sheet of `rowLimit` rows.
WorksheetError tooManyRows(std::size_t rowLimit = 65536);
// A text of column `columnName` (UTF-8) is longer than an xlsx cell holds.
WorksheetError xlsxTextTooLong(std::string_view columnName);
// libxlsxwriter failed with its error code `code` while writing the file `fileName` (exactly as
// the caller passed it): the file that cannot be made, or the failure of that code.
WorksheetError xlsxFailed(int code, std::string_view fileName);
// Our text for libxlsxwriter's error code `code`, as its own catalogue has one for each.
std::string xlsxErrorText(int code);

}  // namespace worksheet
