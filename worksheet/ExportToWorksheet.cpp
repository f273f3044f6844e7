#include "worksheet/ExportToWorksheet.h"

#include <unistd.h>

#include <optional>

#include "worksheet/CellCategory.h"
#include "resultset/Cp936.h"
#include "worksheet/ExportRun.h"
#include "worksheet/FileStream.h"
#include "worksheet/RecordStream.h"
#include "worksheet/Records.h"

namespace worksheet {
namespace {

// Closes the output, then resumes the result set's notifications, whatever happened.
class RunGuard {
  public:
    RunGuard(OutputDevice& device, resultset::ResultSet& resultSet)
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
    resultset::ResultSet& resultSet_;
};

// Suspends the result set's notifications for one scope.
class NotificationPause {
  public:
    explicit NotificationPause(resultset::ResultSet& resultSet) : resultSet_(resultSet) {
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

// Writes a text cell of column `column`, refusing a text too long for a LABEL record.
void putText(RecordStream& stream, const resultset::ResultSet& resultSet, int column,
             const std::string& text) {
    if (text.size() > records::kMaxLabelText)
        throw WorksheetError("字段 '" + resultset::fromCp936(resultSet.columnName(column)) +
                             "' 的文本超过 65527 字节,无法写入工作表");
    stream.PutTextCell(text);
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
            putText(stream, resultSet, column, resultSet.valueAsText(column));
            break;
    }
}

// Puts the result set back at the bookmark when it still accepts it; errors are left out, since
// the error being raised matters more.
void returnToQuietly(resultset::ResultSet& resultSet, const resultset::Bookmark& mark) {
    try {
        returnTo(resultSet, mark);
    } catch (const std::exception&) {
    }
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

void exportToDevice(OutputDevice& device, bool withHeadings, resultset::ResultSet& resultSet,
                    std::optional<resultset::Bookmark> savedPosition) {
    RunGuard guard(device, resultSet);
    RecordStream stream(device, [&resultSet] { return resultSet.columnCount(); });
    stream.WriteBof();
    stream.cursor() = CellCursor{};
    if (withHeadings) {
        for (int c = 0; c < resultSet.columnCount(); ++c)
            putText(stream, resultSet, c, resultSet.columnName(c));
    }
    resultSet.disableControls();
    const resultset::Bookmark mark = savedPosition ? *savedPosition : resultSet.bookmark();
    for (resultSet.first(); !resultSet.eof(); resultSet.next()) {
        for (int c = 0; c < resultSet.columnCount(); ++c) putCell(stream, resultSet, c);
    }
    stream.WriteEof();
    returnTo(resultSet, mark);
}

void ExportToWorksheet(const std::string& fileName, bool withHeadings,
                       resultset::ResultSet& resultSet) {
    // The rows are counted before anything is touched; the position saved for the export to
    // return to is taken here, ahead of that walk.
    resultset::Bookmark mark;
    {
        NotificationPause pause(resultSet);
        mark = resultSet.bookmark();
        const std::size_t most = kMaxWorksheetRows - (withHeadings ? 1 : 0);
        // Rows without cells never move the cursor, so only rows with columns count.
        if (resultSet.columnCount() > 0 && countRowsUpTo(resultSet, most + 1) > most) {
            returnToQuietly(resultSet, mark);
            throw WorksheetError("数据行数超过工作表上限 65536 行,无法导出");
        }
    }
    ::unlink(fileName.c_str());  // whether it existed or went is not examined
    std::optional<FileStream> file;
    try {
        file.emplace(fileName);
    } catch (const WorksheetError&) {
        returnToQuietly(resultSet, mark);
        throw;
    }
    exportToDevice(*file, withHeadings, resultSet, mark);
}

}  // namespace worksheet
