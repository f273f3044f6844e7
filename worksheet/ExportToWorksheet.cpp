#include "ExportToWorksheet.h"

#include <unistd.h>

#include "CellCategory.h"
#include "ColumnLabel.h"
#include "ExportRun.h"
#include "FileStream.h"
#include "RecordStream.h"
#include "Records.h"

namespace worksheet {
namespace {

// Closes the output, then resumes the result set's notifications, whatever happened.
class RunGuard {
public:
    RunGuard(OutputDevice& device, data::ResultSet& resultSet)
        : device_(device), resultSet_(resultSet) {}
    ~RunGuard() {
        device_.close();
        try {
            resultSet_.enableControls();
        } catch (...) {  // a destructor must not throw; the run's own outcome stands
        }
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    OutputDevice& device_;
    data::ResultSet& resultSet_;
};

// Suspends the result set's notifications for one scope.
class NotificationPause {
public:
    explicit NotificationPause(data::ResultSet& resultSet) : resultSet_(resultSet) {
        resultSet_.disableControls();
    }
    ~NotificationPause() {
        try {
            resultSet_.enableControls();
        } catch (...) {  // see RunGuard
        }
    }
    NotificationPause(const NotificationPause&) = delete;
    NotificationPause& operator=(const NotificationPause&) = delete;

private:
    data::ResultSet& resultSet_;
};

// Whether the result set still accepts the bookmark; its refusal (an error) means no.
bool stillValid(const data::ResultSet& resultSet, const data::Bookmark& mark) {
    try {
        return resultSet.bookmarkValid(mark);
    } catch (const std::exception&) {
        return false;
    }
}

// Writes a text cell of column `column`, refusing a text too long for a LABEL record.
void putText(RecordStream& stream, const data::ResultSet& resultSet, int column,
             const std::string& text) {
    if (text.size() > records::kMaxLabelText)
        throw WorksheetError("字段 '" + columnLabel(resultSet.columnName(column)) +
                             "' 的文本超过 65527 字节,无法写入工作表");
    stream.PutTextCell(text);
}

// Writes the current row's value of `column` as the cell its data type calls for.
void putCell(RecordStream& stream, const data::ResultSet& resultSet, int column) {
    switch (cellCategoryOf(resultSet.columnType(column))) {
        case CellCategory::Integer: stream.PutIntegerCell(resultSet.valueAsInteger(column)); break;
        case CellCategory::Float: stream.PutFloatCell(resultSet.valueAsDouble(column)); break;
        case CellCategory::Text: putText(stream, resultSet, column, resultSet.valueAsText(column)); break;
    }
}

}  // namespace

void refuseOversizedResult(data::ResultSet& resultSet, bool withHeadings) {
    if (resultSet.columnCount() == 0) return;  // rows without cells never move the cursor
    const std::size_t limit = kMaxWorksheetRows - (withHeadings ? 1 : 0);
    std::size_t rows = 0;
    {
        NotificationPause pause(resultSet);
        const data::Bookmark mark = resultSet.bookmark();
        for (resultSet.first(); !resultSet.eof() && rows <= limit; resultSet.next()) ++rows;
        if (stillValid(resultSet, mark)) {
            resultSet.gotoBookmark(mark);
        } else {
            while (!resultSet.eof()) resultSet.next();  // it had no current row
        }
    }
    if (rows > limit) throw WorksheetError("数据行数超过工作表上限 65536 行,无法导出");
}

void exportToDevice(OutputDevice& device, bool withHeadings, data::ResultSet& resultSet) {
    RunGuard guard(device, resultSet);
    RecordStream stream(device, [&resultSet] { return resultSet.columnCount(); });
    stream.WriteBof();
    stream.cursor() = CellCursor{};
    if (withHeadings) {
        for (int c = 0; c < resultSet.columnCount(); ++c)
            putText(stream, resultSet, c, resultSet.columnName(c));
    }
    resultSet.disableControls();
    const data::Bookmark mark = resultSet.bookmark();
    for (resultSet.first(); !resultSet.eof(); resultSet.next()) {
        for (int c = 0; c < resultSet.columnCount(); ++c) putCell(stream, resultSet, c);
    }
    stream.WriteEof();
    if (stillValid(resultSet, mark)) resultSet.gotoBookmark(mark);
}

void ExportToWorksheet(const std::string& fileName, bool withHeadings, data::ResultSet& resultSet) {
    refuseOversizedResult(resultSet, withHeadings);
    ::unlink(fileName.c_str());  // whether it existed or went is not examined
    FileStream file(fileName);
    exportToDevice(file, withHeadings, resultSet);
}

}  // namespace worksheet
