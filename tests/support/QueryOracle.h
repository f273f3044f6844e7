#pragma once
// The one reference for what the export queries give: each export kind's list worked out from a
// fixture's JSON dump by the kind's own conditions, without the SQL evaluator. The query, window
// and export suites compare what the program gives with it.
#include <QList>
#include <QString>

#include "data/values/Value.h"
#include "support/Dump.h"

namespace testsupport {

// A column of a list: its heading (the query's alias) and the dump column its values come from.
struct OracleColumn {
    QString alias;
    QString table;
    QString column;
};

struct OracleList {
    QList<OracleColumn> columns;
    // One value per column. Lists the query orders come in its order (by 名次, NULL first, rows
    // of one rank in scan order); the others in the order the query reads them: scan order, and
    // for the join each pigeon's row with each owner row of its hostid.
    QList<QList<data::values::Value>> rows;
    // Whether the query orders its rows (by the first column).
    bool ordered = false;

    // The dump column that column `c` comes from.
    const DumpColumn& dumpColumn(const Dump& dump, int c) const;
};

// The list that export kind `kind` gives for the race number and the batch (the batch list's
// item index) on the database `dump` was made from; fatal for a kind or batch it does not know.
// NULL satisfies no comparison, and text compares without regard to case, as in Jet.
OracleList expectedList(int kind, int race, int batch,
                        const Dump& dump = fixtureDump(QStringLiteral("club.json")));

}  // namespace testsupport
