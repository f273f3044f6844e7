/*
 * Turns query results into single strings, so that a test can state a whole result as one literal.
 * rowsText builds on valueText for its cells, and columnNamesText does the same for the headings.
 */
#include "support/QueryResultText.h"

#include <QByteArray>
#include <QStringList>

namespace testsupport {

// Prefixes keep kinds apart that would otherwise read alike: the date 1.5 gives "d:1.5", the
// double 1.5 gives "1.5".
QString valueText(const data::values::Value& v) {
    using K = data::values::Value::Kind;
    const QByteArray raw = QByteArray::fromStdString(v.bytes());
    switch (v.kind()) {
        case K::Null:
            return QStringLiteral("NULL");
        case K::Boolean:
            return v.number() != 0 ? QStringLiteral("true") : QStringLiteral("false");
        case K::Integer:
            return QString::number(v.number());
        case K::Currency:
            // number() holds a currency in ten-thousandths: 15000 gives "$1.5".
            return QStringLiteral("$") +
                   QString::number(static_cast<double>(v.number()) / 10000.0, 'g', 19);
        case K::Double:
            // Seventeen significant digits tell any two different doubles apart.
            return QString::number(v.real(), 'g', 17);
        case K::Date:
            return QStringLiteral("d:") + QString::number(v.real(), 'g', 17);
        case K::Decimal:
            return QStringLiteral("dec:") + QString::fromStdString(v.bytes());
        case K::Text:
            return QString::fromStdString(v.bytes());
        case K::Bytes:
            return QStringLiteral("0x") + QString::fromLatin1(raw.toHex());
        case K::Guid:
            return QStringLiteral("g:") + QString::fromLatin1(raw.toHex());
    }
    return {};
}

// Separators stand between items, not after the last: two rows of two cells read "1|a;2|b". No
// rows give an empty string.
QString rowsText(const data::sql::QueryResult& result) {
    QStringList rows;
    for (const auto& row : result.rows) {
        QStringList cells;
        for (const auto& v : row) cells << valueText(v);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

QString columnNamesText(const data::sql::QueryResult& result) {
    QStringList names;
    for (const auto& c : result.columns) names << QString::fromStdString(c.name);
    return names.join(QLatin1Char('|'));
}

}  // namespace testsupport
