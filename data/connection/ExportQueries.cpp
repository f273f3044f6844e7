/*
 * Looks the kind up in the table of export kinds, has its SQL text filled in and hands that to a
 * query.
 */
#include "data/connection/ExportQueries.h"

#include "data/connection/ExportKinds.h"
#include "data/connection/TADOQuery.h"

namespace data::connection {

std::optional<std::string> exportQueryText(int kind, int raceNumber, int batch) {
    const ExportKind* entry = exportKindAt(kind);
    if (entry == nullptr) return std::nullopt;
    return kindQueryText(*entry, raceNumber, batch);
}

void SelectQuery(TADOQuery& query, int kind, int raceNumber, int batch) {
    // setCommandText() also closes an open result, so without a text the old result stays open
    // too.
    if (std::optional<std::string> text = exportQueryText(kind, raceNumber, batch))
        query.setCommandText(std::move(*text));
}

}  // namespace data::connection
