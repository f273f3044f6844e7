#include "worksheet/TypedExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "resultset/Cp936.h"
#include "worksheet/CsvFile.h"
#include "worksheet/ExportRun.h"
#include "worksheet/NumberText.h"
#include "worksheet/ReplacementFile.h"
#include "worksheet/XlsxFileLoader.h"

namespace worksheet {
namespace {

// The rows a file of the format holds, the heading row included; none means no limit.
using RowLimit = std::optional<std::size_t>;

// Makes the writer of the format for the new file once it exists.
using WriterMaker =
    std::function<std::unique_ptr<RowWriter>(ReplacementFile& file, std::vector<SheetColumn>)>;

// Puts the result set back at the bookmark when it still accepts it; errors are left out, since
// the error being raised matters more.
void returnToQuietly(resultset::ResultSet& resultSet, const resultset::Bookmark& mark) {
    try {
        returnTo(resultSet, mark);
    } catch (const std::exception&) {
    }
}

// Resumes notifications and discards the new file unless it took its name, whatever happened.
class RunGuard {
  public:
    RunGuard(ReplacementFile& file, resultset::ResultSet& resultSet)
        : file_(file), resultSet_(resultSet) {}
    ~RunGuard() {
        file_.close();
        enableControlsQuietly(resultSet_);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    ReplacementFile& file_;
    resultset::ResultSet& resultSet_;
};

std::vector<SheetColumn> sheetColumns(const resultset::ResultSet& resultSet) {
    std::vector<SheetColumn> columns;
    for (int c = 0; c < resultSet.columnCount(); ++c)
        columns.push_back({resultset::fromCp936(resultSet.columnName(c)), resultSet.columnType(c)});
    return columns;
}

// The folder of the new file `path`, where the writer's own temporary files go.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void exportTyped(const std::string& fileName, bool withHeadings, resultset::ResultSet& resultSet,
                 RowLimit rowLimit, const WriterMaker& makeWriter) {
    const CNumericScope point;
    resultSet.disableControls();
    resultset::Bookmark mark;
    try {
        mark = resultSet.bookmark();
        if (rowLimit) {
            const std::size_t most = *rowLimit - (withHeadings ? 1 : 0);
            if (resultSet.columnCount() > 0 && countRowsUpTo(resultSet, most + 1) > most)
                throw tooManyRows(*rowLimit);
        }
    } catch (...) {
        returnToQuietly(resultSet, mark);
        enableControlsQuietly(resultSet);
        throw;
    }
    std::optional<ReplacementFile> file;
    try {
        file.emplace(fileName, resultSet.sourceFiles());
    } catch (const WorksheetError&) {
        returnToQuietly(resultSet, mark);
        enableControlsQuietly(resultSet);
        throw;
    }
    const RunGuard guard(*file, resultSet);
    std::vector<SheetColumn> columns = sheetColumns(resultSet);
    const std::unique_ptr<RowWriter> writer = makeWriter(*file, columns);
    if (withHeadings && !columns.empty()) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            writer->putCell(static_cast<int>(c), textCell(columns[c].name));
        writer->endRow();
    }
    const int width = resultSet.columnCount();
    for (resultSet.first(); !resultSet.eof(); resultSet.next()) {
        if (width == 0) continue;  // a row without cells is no row of the sheet
        for (int c = 0; c < width; ++c) writer->putCell(c, typedCellOf(resultSet, c));
        writer->endRow();
    }
    writer->finish();
    file->complete();
    returnTo(resultSet, mark);
}

}  // namespace

void ExportToXlsx(const std::string& fileName, const ExportOptions& options,
                  resultset::ResultSet& resultSet) {
    // The writer's code first: without it no file is touched and the result set is left as is.
    const XlsxFileMaker makeXlsxFile = xlsxFileMaker();
    exportTyped(fileName, options.withHeadings, resultSet, kXlsxMaxRows,
                [&fileName, makeXlsxFile](ReplacementFile& file, std::vector<SheetColumn> columns) {
                    const std::string path = file.newFilePath();
                    return makeXlsxFile(path, folderOf(path), std::move(columns), fileName);
                });
}

void ExportToCsv(const std::string& fileName, const ExportOptions& options,
                 resultset::ResultSet& resultSet) {
    exportTyped(fileName, options.withHeadings, resultSet, std::nullopt,
                [](ReplacementFile& file, std::vector<SheetColumn>) {
                    return std::make_unique<CsvFile>(file);
                });
}

}  // namespace worksheet
