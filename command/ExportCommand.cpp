#include "command/ExportCommand.h"

#include "data/connection/ExportQueries.h"
#include "worksheet/ExportFile.h"

namespace command {

ExportOutcome runExport(data::connection::TADOQuery& query, const ExportChoice& choice,
                        const std::string& fileName, const worksheet::ExportOptions& options) {
    query.close();
    data::connection::SelectQuery(query, choice.kind, choice.race, choice.batch);
    query.open();
    if (query.recordCount() == 0) return ExportOutcome::NoRows;
    worksheet::exportToFile(fileName, options, query);
    return ExportOutcome::Exported;
}

}  // namespace command
