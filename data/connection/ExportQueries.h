#pragma once
// The SQL text of each export kind, from the kind, the race number and the batch.
#include <optional>
#include <string>

namespace data::connection {

class TADOQuery;

// The SQL text (UTF-8) for export kind 0..5, race number and batch 0..2; none for a kind, or
// for kind 3 a batch, outside its range.
std::optional<std::string> exportQueryText(int kind, int raceNumber, int batch);

// Sets the query's command text to exportQueryText(); leaves it as it was when there is none.
void SelectQuery(TADOQuery& query, int kind, int raceNumber, int batch);

}  // namespace data::connection
