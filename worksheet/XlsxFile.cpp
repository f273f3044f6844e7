#include "worksheet/XlsxFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>

#include "worksheet/WorksheetError.h"

namespace worksheet {
namespace {

using resultset::DataType;

// The width a column of dates or times needs for its whole text, in characters.
double widthFor(DataType type) {
    switch (type) {
        case DataType::Date:
            return 11;
        case DataType::Time:
            return 9;
        case DataType::DateTime:
            return 20;
        default:
            return 0;  // the default width
    }
}

// Whether the process has address space to spare for a new sheet. libxlsxwriter frees a sheet
// that it could not make for want of memory as though it were whole, and crashes there: the
// sheet is begun only with this much room left, well beyond what it takes.
bool roomForASheet() {
    constexpr std::size_t room = std::size_t{1} << 20;
    void* spare = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (spare == MAP_FAILED) return false;
    ::munmap(spare, room);
    return true;
}

// A descriptor, known by the file it is open on: once it is closed, another file may get its
// number.
struct OpenFile {
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

OpenFile openFileOf(FILE* stream) {
    struct stat status {};
    if (stream == nullptr || ::fstat(::fileno(stream), &status) != 0) return {};
    return {::fileno(stream), status.st_dev, status.st_ino};
}

// Closes `file`'s descriptor when it is still open on that file.
void closeIfStillOpen(const OpenFile& file) {
    struct stat status {};
    if (file.descriptor >= 0 && ::fstat(file.descriptor, &status) == 0 &&
        status.st_dev == file.device && status.st_ino == file.inode)
        ::close(file.descriptor);
}

lxw_format* numberFormat(lxw_workbook* workbook, const char* format) {
    lxw_format* cellFormat = workbook_add_format(workbook);
    if (cellFormat != nullptr) format_set_num_format(cellFormat, format);
    return cellFormat;
}

}  // namespace

XlsxFile::XlsxFile(const std::string& path, const std::string& temporaryFolder,
                   std::vector<SheetColumn> columns, std::string shownName)
    : columns_(std::move(columns)), shownName_(std::move(shownName)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(temporaryFolder.c_str());  // copied by the workbook
    workbook_ = workbook_new_opt(path.c_str(), &options);
    // A constructor that throws runs no destructor: what was made by then is let go here.
    try {
        if (workbook_ == nullptr || !roomForASheet()) fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        if (sheet_ == nullptr) fail(LXW_ERROR_CREATING_TMPFILE);
        dateFormat_ = numberFormat(workbook_, "yyyy-mm-dd");
        timeFormat_ = numberFormat(workbook_, "hh:mm:ss");
        dateTimeFormat_ = numberFormat(workbook_, "yyyy-mm-dd hh:mm:ss");
        if (dateFormat_ == nullptr || timeFormat_ == nullptr || dateTimeFormat_ == nullptr)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    } catch (...) {
        release();
        throw;
    }
    for (std::size_t c = 0; c < columns_.size() && c < LXW_COL_MAX; ++c) {
        const double width = widthFor(columns_[c].type);
        if (width > 0) {
            const auto column = static_cast<lxw_col_t>(c);
            worksheet_set_column(sheet_, column, column, width, nullptr);
        }
    }
}

XlsxFile::~XlsxFile() { release(); }

void XlsxFile::release() {
    if (workbook_ == nullptr) return;
    // Freeing a workbook that was never closed leaves the sheet's temporary file open.
    if (sheet_ != nullptr && sheet_->optimize_tmpfile != nullptr) {
        std::fclose(sheet_->optimize_tmpfile);
        sheet_->optimize_tmpfile = nullptr;
        sheet_->file = nullptr;
    }
    lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    sheet_ = nullptr;
}

void XlsxFile::fail(int error) const { throw xlsxFailed(error, shownName_); }

void XlsxFile::putCell(int column, const TypedCell& cell) {
    if (row_ >= kMaxRows) fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const auto row = static_cast<lxw_row_t>(row_);
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error error = LXW_NO_ERROR;
    switch (cell.kind) {
        case TypedCell::Kind::Empty:
            return;
        case TypedCell::Kind::Number:
            error = worksheet_write_number(sheet_, row, col, cell.number, nullptr);
            break;
        case TypedCell::Kind::Boolean:
            error = worksheet_write_boolean(sheet_, row, col, cell.flag ? 1 : 0, nullptr);
            break;
        case TypedCell::Kind::Date:
            error = worksheet_write_number(sheet_, row, col, cell.number, dateFormat_);
            break;
        case TypedCell::Kind::Time:
            error = worksheet_write_number(sheet_, row, col, cell.number, timeFormat_);
            break;
        case TypedCell::Kind::DateTime:
            error = worksheet_write_number(sheet_, row, col, cell.number, dateTimeFormat_);
            break;
        case TypedCell::Kind::Text:
            error = worksheet_write_string(sheet_, row, col, cell.text.c_str(), nullptr);
            break;
    }
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        const auto index = static_cast<std::size_t>(column);
        throw xlsxTextTooLong(index < columns_.size() ? columns_[index].name : std::string());
    }
    if (error != LXW_NO_ERROR) fail(error);
}

void XlsxFile::endRow() { ++row_; }

void XlsxFile::finish() {
    // The rows went to the sheet's temporary file unchecked: a write that failed there (a full
    // disk) would leave the packed sheet cut short.
    FILE* rows = sheet_->optimize_tmpfile;
    if (rows != nullptr && (std::fflush(rows) != 0 || std::ferror(rows) != 0)) throw writeFailed();
    // libxlsxwriter closes the rows' file when it reads them back into the packed sheet, and
    // only then: not for a sheet without a cell, nor when it fails before (the workbook's own
    // file cannot be made). Whether it did cannot be asked of a workbook it has freed: its
    // descriptor still open on the same file is closed here (the stream itself, which it may
    // have freed, is not touched; nothing is left in its buffer).
    const OpenFile rowsFile = openFileOf(rows);
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;  // workbook_close() frees it, whatever its outcome
    const lxw_error error = workbook_close(workbook);
    closeIfStillOpen(rowsFile);
    if (error != LXW_NO_ERROR) fail(error);
}

std::unique_ptr<RowWriter> makeXlsxFile(const std::string& path, const std::string& temporaryFolder,
                                        std::vector<SheetColumn> columns, std::string shownName) {
    return std::make_unique<XlsxFile>(path, temporaryFolder, std::move(columns),
                                      std::move(shownName));
}

XlsxFileMaker linkedXlsxFile() { return &makeXlsxFile; }

}  // namespace worksheet
