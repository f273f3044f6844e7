#pragma once
// An xlsx workbook of one sheet written by libxlsxwriter in its constant-memory mode: each row
// goes to a temporary file as soon as the next one begins, and the workbook is packed at the
// end. Texts are UTF-8 as they come, dates are date cells with a visible format. Only the xlsx
// module (raceexport-xlsx.so) and what links this code itself hold it: the layer's own export
// reaches it through XlsxFileLoader.h.
#include <memory>
#include <string>
#include <vector>

#include "worksheet/RowWriter.h"
#include "worksheet/XlsxFileLoader.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace worksheet {

class XlsxFile : public RowWriter {
  public:
    // The most rows a sheet holds, the heading row included.
    static constexpr std::size_t kMaxRows = kXlsxMaxRows;
    // The longest text a cell holds, in characters.
    static constexpr std::size_t kMaxText = kXlsxMaxText;

    // Prepares the workbook that finish() writes to `path` (opened by name, replaced whole),
    // keeping its temporary files in `temporaryFolder`. `shownName` names the file in messages.
    // Throws WorksheetError when libxlsxwriter cannot start.
    XlsxFile(const std::string& path, const std::string& temporaryFolder,
             std::vector<SheetColumn> columns, std::string shownName);
    // Lets go of a workbook that finish() did not write.
    ~XlsxFile() override;
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    // Throws WorksheetError for a text longer than kMaxText characters (naming the column) and
    // for a cell that does not fit the sheet.
    void putCell(int column, const TypedCell& cell) override;
    void endRow() override;
    // Packs and writes the workbook; throws WorksheetError with the text of libxlsxwriter's
    // error code when that fails, or when a row could not be written to its temporary file.
    void finish() override;

  private:
    // Throws the error of libxlsxwriter's code `error`.
    [[noreturn]] void fail(int error) const;
    // Lets go of the workbook, its sheet's temporary file included, unless finish() wrote it.
    void release();

    std::vector<SheetColumn> columns_;
    std::string shownName_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* timeFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    std::size_t row_ = 0;
};

// An XlsxFile made as its constructor makes it: the maker that the loader gives.
std::unique_ptr<RowWriter> makeXlsxFile(const std::string& path, const std::string& temporaryFolder,
                                        std::vector<SheetColumn> columns, std::string shownName);

// A loader of the code linked in here, for setXlsxFileLoader in what links it.
XlsxFileMaker linkedXlsxFile();

}  // namespace worksheet
