/*
 * Turns an export choice into an opened query and then into a worksheet file; the caller's query
 * object carries the rows from runQuery to exportRows.
 */
#include "command/ExportCommand.h"

#include "data/connection/ExportQueries.h"
#include "worksheet/ExportFile.h"

namespace command {

void runQuery(data::connection::TADOQuery& query, const ExportChoice& choice) {
    query.close();
    data::connection::SelectQuery(query, choice.kind, choice.race, choice.batch);
    query.open();
}

ExportOutcome exportRows(data::connection::TADOQuery& query, const std::string& fileName,
                         const worksheet::ExportOptions& options) {
    // The count is tested before exportToFile gets the name, so an empty result cannot replace an
    // earlier export.
    if (query.recordCount() == 0) return ExportOutcome::NoRows;
    worksheet::exportToFile(fileName, options, query);
    return ExportOutcome::Exported;
}

ExportOutcome runExport(data::connection::TADOQuery& query, const ExportChoice& choice,
                        const std::string& fileName, const worksheet::ExportOptions& options) {
    runQuery(query, choice);
    return exportRows(query, fileName, options);
}

}  // namespace command
