/*
 * Copies a parsed dump into an in-memory table source, translating each column description and
 * handing the rows over as they are, since they already hold one value per column in column order.
 */
#include "support/DumpTables.h"

namespace testsupport {

void addDumpTables(const Dump& dump, MemoryTableSource& tables) {
    for (const auto& [name, table] : dump.tables) {
        std::vector<data::values::TableColumn> columns;
        for (const DumpColumn& c : table.columns) {
            data::values::TableColumn col = column(c.name.toStdString(), c.type);
            col.autoNumber = c.autoNumber;
            // The dump records the opposite property, hence the negation.
            col.fixedLength = !c.variableLength;
            col.precision = c.precision;
            col.scale = c.scale;
            columns.push_back(std::move(col));
        }
        tables.addTable(name.toStdString(), std::move(columns), table.rows);
    }
}

}  // namespace testsupport
