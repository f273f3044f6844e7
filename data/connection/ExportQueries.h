#pragma once
// The SQL text of an export, from the kind, the race number and the batch (ExportKinds.h).
#include <optional>
#include <string>

namespace data::connection {

class TADOQuery;

// The SQL text (UTF-8) for that export kind, race number and batch; none for a kind outside the
// table of export kinds, or a batch outside its range for a kind that takes the batch.
std::optional<std::string> exportQueryText(int kind, int raceNumber, int batch);

// Sets the query's command text to exportQueryText(); leaves it as it was when there is none.
void SelectQuery(TADOQuery& query, int kind, int raceNumber, int batch);

}  // namespace data::connection
