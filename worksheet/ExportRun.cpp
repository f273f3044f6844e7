#include "worksheet/ExportRun.h"

#include <string_view>
#include <vector>

#include "resultset/Cp936.h"
#include "worksheet/CellCategory.h"
#include "worksheet/RecordStream.h"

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

// Writes each cell of a row read whole as the cell its category calls for.
class StreamCells final : public resultset::CellSink {
  public:
    explicit StreamCells(RecordStream& stream) : stream_(stream) {}
    void integerCell(std::int32_t value) override { stream_.PutIntegerCell(value); }
    void doubleCell(double value) override { stream_.PutFloatCell(value); }
    void textCell(std::string_view text) override { stream_.PutTextCell(text); }

  private:
    RecordStream& stream_;
};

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
    // taken once at the first row with the row width, which stays as it is; any other is read
    // a value at a time, its width asked at every cell.
    const bool wholeRows = resultSet.readsWholeRows();
    std::optional<std::vector<resultset::ReadAs>> readAs;
    StreamCells cells(stream);
    for (resultSet.first(); !resultSet.eof(); resultSet.next()) {
        if (wholeRows) {
            if (!readAs) {
                readAs = readingOf(resultSet);
                stream.holdRowWidth(static_cast<int>(readAs->size()));
            }
            resultSet.readRow(*readAs, cells);
            continue;
        }
        for (int c = 0; c < resultSet.columnCount(); ++c) putCell(stream, resultSet, c);
    }
    stream.WriteEof();
    device.complete();
    returnTo(resultSet, mark);
}

}  // namespace worksheet
