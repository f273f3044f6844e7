#include "worksheet/ExportToWorksheet.h"

#include <optional>

#include "worksheet/ExportRun.h"
#include "worksheet/ReplacementFile.h"

namespace worksheet {
namespace {

// Suspends the result set's notifications for one scope.
class NotificationPause {
  public:
    explicit NotificationPause(resultset::ResultSet& resultSet) : resultSet_(resultSet) {
        resultSet_.disableControls();
    }
    ~NotificationPause() { enableControlsQuietly(resultSet_); }
    NotificationPause(const NotificationPause&) = delete;
    NotificationPause& operator=(const NotificationPause&) = delete;

  private:
    resultset::ResultSet& resultSet_;
};

// Puts the result set back at the bookmark when it still accepts it; errors are left out, since
// the error being raised matters more.
void returnToQuietly(resultset::ResultSet& resultSet, const resultset::Bookmark& mark) {
    try {
        returnTo(resultSet, mark);
    } catch (const std::exception&) {
    }
}

}  // namespace

void ExportToWorksheet(const std::string& fileName, const ExportOptions& options,
                       resultset::ResultSet& resultSet) {
    // The rows are counted before anything is touched; the position saved for the export to
    // return to is taken here, ahead of that walk.
    resultset::Bookmark mark;
    {
        NotificationPause pause(resultSet);
        mark = resultSet.bookmark();
        const std::size_t most = kMaxWorksheetRows - (options.withHeadings ? 1 : 0);
        // Rows without cells never move the cursor, so only rows with columns count.
        if (resultSet.columnCount() > 0 && countRowsUpTo(resultSet, most + 1) > most) {
            returnToQuietly(resultSet, mark);
            throw tooManyRows();
        }
    }
    std::optional<ReplacementFile> file;
    try {
        file.emplace(fileName, resultSet.sourceFiles());
    } catch (const WorksheetError&) {
        returnToQuietly(resultSet, mark);
        throw;
    }
    exportToDevice(*file, options, resultSet, mark);
}

}  // namespace worksheet
