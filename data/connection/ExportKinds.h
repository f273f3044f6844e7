#pragma once
// The export kinds, one entry each: what the window's radio group shows, what the command line
// takes, which of the race number and the batch the kind's query uses, and its SQL text. The
// radio group, --kind and its help, SelectQuery and the mutation driver come from this table, and
// the lists of kinds in the README and the manual page are checked against it (tst_exportkinds).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data::connection {

// What a kind's query takes besides the kind itself.
enum class KindInput {
    Nothing,
    RaceNumber,  // the race number, where the SQL text holds kRacePlaceholder
    Batch,       // the batch's register table, where the SQL text holds kRegisterPlaceholder
};

// In an SQL text, where the race number goes (its decimal digits, no quotes, no leading zeros).
inline constexpr std::string_view kRacePlaceholder = "{race}";
// In an SQL text, where the batch's pigeon register table goes (kBatchRegisters).
inline constexpr std::string_view kRegisterPlaceholder = "{register}";

struct ExportKind {
    int index;                     // the radio group's item index, and --kind's number
    std::string_view caption;      // the radio item's caption (UTF-8)
    std::string_view commandName;  // --kind's name for it (UTF-8)
    KindInput input;
    std::string_view sql;  // UTF-8, with the placeholder of `input`
};

// Every export kind, in index order (the entry at position i has index i).
const std::vector<ExportKind>& exportKinds();
// The kind of that index; null outside the table.
const ExportKind* exportKindAt(int index);

// The pigeon register of each batch, by the batch list's item index.
inline constexpr std::string_view kBatchRegisters[] = {"pigeon", "pigeon2", "pigeon3"};
inline constexpr int kBatchCount = static_cast<int>(std::size(kBatchRegisters));

// The SQL text of `kind` for that race number and batch; none when the kind takes the batch and
// the batch is outside 0 to kBatchCount - 1.
std::optional<std::string> kindQueryText(const ExportKind& kind, int raceNumber, int batch);

}  // namespace data::connection
