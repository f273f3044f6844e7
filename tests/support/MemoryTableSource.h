#pragma once
// A TableSource over tables held in memory, counting how often each field is decoded.
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace testsupport {

class MemoryTableSource : public data::values::TableSource {
  public:
    // Adds a table with its columns and rows (one value per column, in column order).
    void addTable(std::string name, std::vector<data::values::TableColumn> columns,
                  std::vector<std::vector<data::values::Value>> rows);

    std::vector<std::string> tableNames() const override;
    const data::values::TableDef* findTable(std::string_view name) const override;
    void scan(const data::values::TableDef& table,
              const std::function<void(data::values::RowView&)>& onRow) override;

    // How often RowView::value() was asked for this field since the last resetCounts().
    int valueCalls(std::string_view table, std::size_t row, std::size_t column) const;
    // How often value() was asked for any field of the table.
    int valueCalls(std::string_view table) const;
    // How often the table was scanned.
    int scans(std::string_view table) const;
    // Forgets all counts.
    void resetCounts();

  private:
    struct Table {
        data::values::TableDef def;
        std::vector<std::vector<data::values::Value>> rows;
        int scans = 0;
    };
    const Table* tableNamed(std::string_view name) const;

    std::deque<Table> tables_;  // a deque, so that TableDef pointers stay valid
    std::map<std::tuple<std::string, std::size_t, std::size_t>, int> calls_;
};

// A column definition for MemoryTableSource::addTable.
data::values::TableColumn column(std::string name, data::values::JetType type);

}  // namespace testsupport
