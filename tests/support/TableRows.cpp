/*
 * Reads a table into memory through its source's scan, and describes single values with their kind
 * for failure messages. The kind is spelled out so that an integer 1 and a double 1 differ in a
 * message.
 */
#include "support/TableRows.h"

#include <QByteArray>

namespace testsupport {

QString describe(const data::values::Value& v) {
    using K = data::values::Value::Kind;
    // The length is passed along, so zero bytes inside the value do not cut it short.
    const QByteArray raw(v.bytes().data(), static_cast<int>(v.bytes().size()));
    switch (v.kind()) {
        case K::Null:
            return "NULL";
        case K::Boolean:
            return v.number() ? "true" : "false";
        case K::Integer:
            return QString("integer %1").arg(v.number());
        case K::Currency:
            // The stored number is shown unscaled, so 1.5 reads "currency 15000".
            return QString("currency %1").arg(v.number());
        case K::Double:
            return QString("double %1").arg(v.real(), 0, 'g', 17);
        case K::Date:
            return QString("date %1").arg(v.real(), 0, 'g', 17);
        case K::Decimal:
            return "decimal " + QString::fromLatin1(raw);
        case K::Text: {
            const QString s = QString::fromUtf8(raw);
            // The full length is given although at most 60 characters are shown. The text goes in
            // last, so a "%1" within it is not taken for a marker.
            return QString("text(%1) %2").arg(s.size()).arg(s.left(60));
        }
        case K::Bytes:
            return QString("bytes(%1) %2")
                .arg(raw.size())
                .arg(QString::fromLatin1(raw.left(40).toHex()));
        case K::Guid:
            return "guid " + QString::fromLatin1(raw.toHex());
    }
    return QString();
}

std::vector<std::vector<data::values::Value>> readAllRows(data::values::TableSource& source,
                                                          const data::values::TableDef& table) {
    std::vector<std::vector<data::values::Value>> rows;
    source.scan(table, [&](data::values::RowView& row) {
        std::vector<data::values::Value> values;
        // Reading in definition order makes values[c] belong to table.columns[c].
        for (std::size_t c = 0; c < table.columns.size(); ++c) values.push_back(row.value(c));
        rows.push_back(std::move(values));
    });
    return rows;
}

}  // namespace testsupport
