/*
 * Serves tables from memory and counts the work asked of them, so that a test can check which
 * fields were decoded and how often a table was scanned. A caller gets a TableDef from findTable
 * and hands that same object to scan, which lends the callback one MemoryRow at a time. Each row
 * writes its value() calls into the source's shared map, which the valueCalls functions read back.
 */
#include "support/MemoryTableSource.h"

#include "data/values/CaseFold.h"
#include "data/errors/ErrorCatalogue.h"

namespace testsupport {
namespace {

// Holds references to the source's stored values and count map, so it must not outlive the scan
// callback that receives it.
class MemoryRow : public data::values::RowView {
  public:
    MemoryRow(const std::vector<data::values::Value>& values, std::string table, std::size_t row,
              std::map<std::tuple<std::string, std::size_t, std::size_t>, int>& calls)
        : values_(values), table_(std::move(table)), row_(row), calls_(calls) {}

    data::values::Value value(std::size_t column) override {
        // Thrown before counting, so a request outside the row leaves the counts as they were.
        if (column >= values_.size()) throw data::errors::columnOutOfRange();
        // A first request creates the entry at 0 and makes it 1; repeated requests for the same
        // field add up.
        ++calls_[std::make_tuple(table_, row_, column)];
        return values_[column];
    }

  private:
    const std::vector<data::values::Value>& values_;
    std::string table_;
    std::size_t row_;
    std::map<std::tuple<std::string, std::size_t, std::size_t>, int>& calls_;
};

}  // namespace

void MemoryTableSource::addTable(std::string name, std::vector<data::values::TableColumn> columns,
                                 std::vector<std::vector<data::values::Value>> rows) {
    Table t;
    t.def.name = std::move(name);
    t.def.columns = std::move(columns);
    t.rows = std::move(rows);
    // Short rows are filled up with default values and long ones cut, so every stored row has
    // exactly one value per column.
    for (auto& row : t.rows) row.resize(t.def.columns.size());
    tables_.push_back(std::move(t));
}

std::vector<std::string> MemoryTableSource::tableNames() const {
    std::vector<std::string> names;
    for (const Table& t : tables_) names.push_back(t.def.name);
    return names;
}

const MemoryTableSource::Table* MemoryTableSource::tableNamed(std::string_view name) const {
    for (const Table& t : tables_)
        if (data::values::equalsIgnoringCase(t.def.name, name)) return &t;
    return nullptr;
}

const data::values::TableDef* MemoryTableSource::findTable(std::string_view name) const {
    const Table* t = tableNamed(name);
    return t != nullptr ? &t->def : nullptr;
}

void MemoryTableSource::scan(const data::values::TableDef& table,
                             const std::function<void(data::values::RowView&)>& onRow) {
    for (Table& t : tables_) {
        // Compared by address, not by name: a copy of a TableDef matches nothing and ends in the
        // unknownTable error below.
        if (&t.def != &table) continue;
        // Counted before the first row, so a scan that the callback ends by throwing counts too,
        // as does one of an empty table.
        ++t.scans;
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            MemoryRow row(t.rows[r], t.def.name, r, calls_);
            onRow(row);
        }
        return;
    }
    throw data::errors::unknownTable(table.name);
}

int MemoryTableSource::valueCalls(std::string_view table, std::size_t row,
                                  std::size_t column) const {
    const Table* t = tableNamed(table);
    if (t == nullptr) return 0;
    // The key takes the stored spelling of the name, as scan does, so a query in another letter
    // case finds the same counts.
    const auto it = calls_.find(std::make_tuple(t->def.name, row, column));
    return it == calls_.end() ? 0 : it->second;
}

int MemoryTableSource::valueCalls(std::string_view table) const {
    const Table* t = tableNamed(table);
    if (t == nullptr) return 0;
    int n = 0;
    for (const auto& [key, count] : calls_)
        if (std::get<0>(key) == t->def.name) n += count;
    return n;
}

int MemoryTableSource::scans(std::string_view table) const {
    const Table* t = tableNamed(table);
    return t != nullptr ? t->scans : 0;
}

void MemoryTableSource::resetCounts() {
    calls_.clear();
    for (Table& t : tables_) t.scans = 0;
}

data::values::TableColumn column(std::string name, data::values::JetType type) {
    data::values::TableColumn c;
    c.name = std::move(name);
    c.type = type;
    return c;
}

}  // namespace testsupport
