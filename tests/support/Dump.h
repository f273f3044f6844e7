#pragma once
// The fixtures' JSON dumps, the oracle of the reader tests: every table with its columns and
// its rows in scan order, each cell as the data layer's value for the column's type.
//
// One set of rules holds for every type: NULL is NULL (for a boolean too); a type, a cell or
// a structure the format does not allow ends the test run, so a dump is never half read.
#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace testsupport {

struct DumpColumn {
    QString name;
    QString typeName;  // as the dump writes it: "LONG", "MEMO", ...
    data::values::JetType type = data::values::JetType::Text;
    int length = 0;  // in bytes
    int lengthInUnits = 0;
    int precision = 0;
    int scale = 0;
    bool autoNumber = false;
    bool variableLength = false;
    bool compressedUnicode = false;
};

struct DumpTable {
    QString name;
    std::vector<DumpColumn> columns;
    int rowCount = 0;
    // In scan order, one value per column; empty where the dump lists no rows (big.json).
    std::vector<std::vector<data::values::Value>> rows;

    // The index of column `name` (compared without regard to case); fatal when there is none.
    int column(const QString& columnName) const;
    // The value of column `name` in row `row`.
    const data::values::Value& value(int row, const QString& columnName) const;
};

struct Dump {
    std::optional<QString> password;  // none for a database without one
    std::map<QString, DumpTable> tables;

    // The table of that name (exactly as the dump spells it); fatal when there is none.
    const DumpTable& table(const QString& name) const;
    // The table names in the dump's order (sorted).
    QStringList tableNames() const;
};

// The dump in the file `path`; fatal when the file cannot be read or breaks the format.
Dump readDump(const QString& path);
// The dump of a fixture under tests/data/fixtures ("club.json" ...), read once per run.
const Dump& fixtureDump(const QString& name);
// The dump type name ("LONG" ...) as a column type; fatal for an unknown name.
data::values::JetType dumpType(const QString& typeName);
// A dump cell as the value of a column of `column`'s type; fatal when it is not one.
data::values::Value dumpValue(const DumpColumn& column, const QJsonValue& cell);
// The text of a TEXT or MEMO value as a string; empty for NULL.
QString dumpText(const data::values::Value& value);

}  // namespace testsupport
