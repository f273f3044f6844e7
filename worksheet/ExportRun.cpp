#include "worksheet/ExportRun.h"

#include <string_view>
#include <vector>

#include "resultset/Cp936.h"
#include "worksheet/CellCategory.h"
#include "worksheet/RecordStream.h"
#include "worksheet/RowBlock.h"

namespace worksheet {

void enableControlsQuietly(resultset::ResultSet& resultSet) noexcept {
    try {
        resultSet.enableControls();
    } catch (...) {  // called from destructors: the run's own outcome stands
    }
}

namespace {

// Closes the output, then resumes the result set's notifications, whatever happened.
class RunGuard {
  public:
    RunGuard(OutputDevice& device, resultset::ResultSet& resultSet)
        : device_(device), resultSet_(resultSet) {}
    ~RunGuard() {
        device_.close();
        enableControlsQuietly(resultSet_);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    OutputDevice& device_;
    resultset::ResultSet& resultSet_;
};

// Whether the result set still accepts the bookmark; its refusal (an error) means no.
bool stillValid(const resultset::ResultSet& resultSet, const resultset::Bookmark& mark) {
    try {
        return resultSet.bookmarkValid(mark);
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the current row's value of `column` as the cell its data type calls for.
void putCell(RecordStream& stream, const resultset::ResultSet& resultSet, int column) {
    switch (cellCategoryOf(resultSet.columnType(column))) {
        case CellCategory::Integer:
            stream.PutIntegerCell(resultSet.valueAsInteger(column));
            break;
        case CellCategory::Float:
            stream.PutFloatCell(resultSet.valueAsDouble(column));
            break;
        case CellCategory::Text:
            stream.PutTextCell(resultSet.valueAsText(column));
            break;
    }
}

resultset::ReadAs readAsOf(CellCategory category) {
    switch (category) {
        case CellCategory::Integer:
            return resultset::ReadAs::Integer;
        case CellCategory::Float:
            return resultset::ReadAs::Double;
        case CellCategory::Text:
            break;
    }
    return resultset::ReadAs::Text;
}

// How each column's cells are read, by their cell categories.
std::vector<resultset::ReadAs> readingOf(const resultset::ResultSet& resultSet) {
    std::vector<resultset::ReadAs> readAs;
    for (int c = 0; c < resultSet.columnCount(); ++c)
        readAs.push_back(readAsOf(cellCategoryOf(resultSet.columnType(c))));
    return readAs;
}

}  // namespace

std::size_t countRowsUpTo(resultset::ResultSet& resultSet, std::size_t most) {
    std::size_t rows = 0;
    for (resultSet.first(); !resultSet.eof() && rows < most; resultSet.next()) ++rows;
    return rows;
}

void returnTo(resultset::ResultSet& resultSet, const resultset::Bookmark& mark) {
    if (stillValid(resultSet, mark)) resultSet.gotoBookmark(mark);
}

void exportToDevice(OutputDevice& device, const ExportOptions& options,
                    resultset::ResultSet& resultSet,
                    std::optional<resultset::Bookmark> savedPosition) {
    RunGuard guard(device, resultSet);
    RecordStream stream(
        device, [&resultSet] { return resultSet.columnCount(); },
        [&resultSet](int column) { return resultset::fromCp936(resultSet.columnName(column)); });
    stream.WriteBof();
    stream.cursor() = CellCursor{};
    if (options.withHeadings) {
        for (int c = 0; c < resultSet.columnCount(); ++c)
            stream.PutTextCell(resultSet.columnName(c));
    }
    resultSet.disableControls();
    const resultset::Bookmark mark = savedPosition ? *savedPosition : resultSet.bookmark();
    // A result set that reads whole rows is read so, each cell by the category of its column,
    // taken once at the first row with the row width, which stays as it is, and its records
    // are made a block of rows at a time before they are written; any other is read a value at
    // a time, its width asked at every cell.
    resultSet.first();
    if (resultSet.readsWholeRows() && !resultSet.eof()) {
        const std::vector<resultset::ReadAs> readAs = readingOf(resultSet);
        RowBlock block(stream, static_cast<int>(readAs.size()));
        block.writeRows(resultSet, readAs);
    }
    for (; !resultSet.eof(); resultSet.next()) {
        for (int c = 0; c < resultSet.columnCount(); ++c) putCell(stream, resultSet, c);
    }
    stream.WriteEof();
    device.complete();
    returnTo(resultSet, mark);
}

}  // namespace worksheet
