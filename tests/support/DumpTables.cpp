#include "support/DumpTables.h"

#include <QByteArray>
#include <QJsonArray>

#include <charconv>

namespace testsupport {
namespace {

data::values::JetType jetTypeOf(const QString& name) {
    using J = data::values::JetType;
    static const std::pair<const char*, J> types[] = {
        {"BOOLEAN", J::Boolean}, {"BYTE", J::Byte},
        {"INT", J::Int},         {"LONG", J::Long},
        {"MONEY", J::Money},     {"FLOAT", J::Float},
        {"DOUBLE", J::Double},   {"SHORT_DATE_TIME", J::DateTime},
        {"BINARY", J::Binary},   {"TEXT", J::Text},
        {"MEMO", J::Memo},       {"OLE", J::Ole},
        {"GUID", J::Guid},       {"NUMERIC", J::Numeric},
    };
    for (const auto& [n, t] : types)
        if (name == QLatin1String(n)) return t;
    qFatal("unknown column type %s", qPrintable(name));
}

// "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" as its 16 stored bytes (first three groups
// little-endian).
std::string guidBytes(const QString& text) {
    const QByteArray hex = text.mid(1, text.size() - 2).remove(QLatin1Char('-')).toLatin1();
    const QByteArray b = QByteArray::fromHex(hex);
    const int order[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string out;
    for (int i : order) out += b.at(i);
    return out;
}

data::values::Value valueOf(const QJsonValue& v, data::values::JetType type) {
    using J = data::values::JetType;
    if (v.isNull()) return {};
    switch (type) {
        case J::Boolean:
            return data::values::Value::boolean(v.toBool());
        case J::Byte:
        case J::Int:
        case J::Long:
            return data::values::Value::integer(v.toInteger());
        case J::Money: {
            const std::string digits = v.toString().remove(QLatin1Char('.')).toStdString();
            std::int64_t n = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), n);
            return data::values::Value::currency(n);
        }
        case J::Float:
        case J::Double:
            return data::values::Value::real(v.toDouble());
        case J::DateTime:
            return data::values::Value::date(
                v.toObject().value(QLatin1String("jetdate")).toDouble());
        case J::Binary:
        case J::Ole:
            return data::values::Value::bytes(
                QByteArray::fromHex(v.toObject().value(QLatin1String("hex")).toString().toLatin1())
                    .toStdString());
        case J::Text:
        case J::Memo:
            return data::values::Value::text(v.toString().toStdString());
        case J::Guid:
            return data::values::Value::guid(guidBytes(v.toString()));
        case J::Numeric:
            return data::values::Value::decimal(v.toString().toStdString());
    }
    return {};
}

}  // namespace

void addDumpTables(const QJsonObject& dump, MemoryTableSource& tables) {
    const QJsonObject all = dump.value(QLatin1String("tables")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject table = it.value().toObject();
        std::vector<data::values::TableColumn> columns;
        for (const QJsonValue& c : table.value(QLatin1String("columns")).toArray()) {
            const QJsonObject o = c.toObject();
            data::values::TableColumn col =
                column(o.value(QLatin1String("name")).toString().toStdString(),
                       jetTypeOf(o.value(QLatin1String("type")).toString()));
            col.autoNumber = o.value(QLatin1String("autonumber")).toBool();
            col.fixedLength = !o.value(QLatin1String("variableLength")).toBool(true);
            col.precision = o.value(QLatin1String("precision")).toInt();
            col.scale = o.value(QLatin1String("scale")).toInt();
            columns.push_back(std::move(col));
        }
        std::vector<std::vector<data::values::Value>> rows;
        for (const QJsonValue& r : table.value(QLatin1String("rows")).toArray()) {
            const QJsonArray cells = r.toArray();
            std::vector<data::values::Value> row;
            for (qsizetype i = 0; i < cells.size() && i < qsizetype(columns.size()); ++i)
                row.push_back(valueOf(cells.at(i), columns[std::size_t(i)].type));
            rows.push_back(std::move(row));
        }
        tables.addTable(it.key().toStdString(), std::move(columns), std::move(rows));
    }
}

}  // namespace testsupport
