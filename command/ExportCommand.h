#pragma once
// The export command's work, shared by the window's "导数据", the command line and the
// mutation driver: the query for the chosen kind run and, when it gives rows, written to a file.
#include <string>

#include "data/connection/TADOQuery.h"
#include "worksheet/ExportOptions.h"

namespace command {

// What the user chose: the export kind (its index in the table of export kinds), the race number
// and the batch list's item index.
struct ExportChoice {
    int kind = 0;
    int race = 0;
    int batch = 0;
};

enum class ExportOutcome {
    Exported,  // the file was written
    NoRows,    // the query gave no rows; no file was touched
};

// Closes `query`, sets its command text for `choice` (SelectQuery: a choice outside the table
// leaves the text as it was), opens it and, when it counts any rows, writes them to `fileName`
// (used exactly as passed) as `options` say. The query stays open. Errors of the open and of
// the export reach the caller; when the open fails, no file is created or changed.
ExportOutcome runExport(data::connection::TADOQuery& query, const ExportChoice& choice,
                        const std::string& fileName, const worksheet::ExportOptions& options);

// The two halves of runExport: the query closed, set for `choice` and opened; then, with the
// query open, its rows written when it counts any.
void runQuery(data::connection::TADOQuery& query, const ExportChoice& choice);
ExportOutcome exportRows(data::connection::TADOQuery& query, const std::string& fileName,
                         const worksheet::ExportOptions& options);

}  // namespace command
