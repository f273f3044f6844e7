#pragma once
// Where ExportToXlsx gets its xlsx writer (XlsxFile, on libxlsxwriter). That writer is not part
// of this layer's library: the program loads it as a module only when an xlsx file is written,
// so that no other run maps libxlsxwriter and the libraries it needs, and a tool or test that
// writes xlsx files links it in and installs it itself.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "resultset/DataType.h"
#include "worksheet/RowWriter.h"

namespace worksheet {

// A column of the sheet: its name as the user reads it (UTF-8, for messages) and its data type
// (for its width).
struct SheetColumn {
    std::string name;
    resultset::DataType type;
};

// The most rows an xlsx sheet holds, the heading row included.
inline constexpr std::size_t kXlsxMaxRows = 1048576;
// The longest text an xlsx cell holds, in characters.
inline constexpr std::size_t kXlsxMaxText = 32767;

// Makes the writer of a workbook that its finish() writes to `path` (opened by name, replaced
// whole), keeping its temporary files in `temporaryFolder`; `shownName` names the file in
// messages. As XlsxFile's constructor, it throws WorksheetError when libxlsxwriter cannot start.
using XlsxFileMaker = std::unique_ptr<RowWriter> (*)(const std::string& path,
                                                     const std::string& temporaryFolder,
                                                     std::vector<SheetColumn> columns,
                                                     std::string shownName);

// Gives the maker, loading its code first where it must be loaded; throws the error that says
// why it cannot be had (its text for the user).
using XlsxFileLoader = XlsxFileMaker (*)();

// Installs the loader that every later xlsx export asks before it touches any file.
void setXlsxFileLoader(XlsxFileLoader loader);

// The maker that the installed loader gives; throws its error, or std::logic_error when no
// loader was installed.
XlsxFileMaker xlsxFileMaker();

}  // namespace worksheet
