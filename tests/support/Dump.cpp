/*
 * Turns a JSON dump into typed tables in memory. readDump parses the file, tableOf and columnOf
 * check the structure below it, and valueOf converts a cell by its column's type. The converters
 * return nothing for a cell that does not fit, and their callers, which can say where it was, end
 * the run through malformed. dumpValue sends a single cell down the same path. fixtureDump keeps
 * parsed dumps in a static map, so its references hold for the rest of the run.
 */
#include "support/Dump.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "support/Fixtures.h"

namespace testsupport {

namespace {

using data::values::JetType;
using data::values::Value;

// qFatal does not return, so callers need no return value or else branch after a failed check.
[[noreturn]] void malformed(const QString& what) { qFatal("malformed dump: %s", qPrintable(what)); }

// A decimal text "-123.4500": its sign, whole digits and fraction digits.
struct DecimalText {
    bool negative = false;
    QString whole;
    QString fraction;
};

std::optional<DecimalText> splitDecimal(const QJsonValue& cell) {
    // Digits are required on both sides of a point, so "5." and ".5" are refused, as are a plus
    // sign and an exponent. A JSON number is refused too: it would have gone through a double and
    // could have lost digits.
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]+))?$"));
    if (!cell.isString()) return std::nullopt;
    const QRegularExpressionMatch m = form.match(cell.toString());
    if (!m.hasMatch()) return std::nullopt;
    return DecimalText{!m.captured(1).isEmpty(), m.captured(2), m.captured(3)};
}

// The fraction with exactly `digits` digits: zeros added, or trailing zeros dropped; none
// when digits other than zeros would go.
std::optional<QString> fractionOf(QString fraction, int digits) {
    // With two digits wanted, "4500" becomes "45", while "4567" is refused rather than rounded. A
    // short fraction such as "5" becomes "50".
    if (fraction.size() > digits) {
        for (qsizetype i = digits; i < fraction.size(); ++i)
            if (fraction[i] != QLatin1Char('0')) return std::nullopt;
        fraction.truncate(digits);
    }
    while (fraction.size() < digits) fraction += QLatin1Char('0');
    return fraction;
}

// MONEY: a decimal text with any number of decimals, as ten-thousandths.
std::optional<Value> moneyOf(const QJsonValue& cell) {
    const std::optional<DecimalText> d = splitDecimal(cell);
    if (!d) return std::nullopt;
    const std::optional<QString> fraction = fractionOf(d->fraction, 4);
    if (!fraction) return std::nullopt;
    // Joining the whole part and four decimals scales the number without floating point: "-123.45"
    // gives "1234500", the magnitude of -1234500 ten-thousandths.
    const std::string digits = (d->whole + *fraction).toStdString();
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // from_chars reports a number beyond 64 bits as an error instead of wrapping; the end check
    // makes sure that every digit was used.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
    // The negative side reaches one further than the positive: a magnitude of 2^63 is allowed only
    // with a minus sign.
    if (magnitude > largest + (d->negative ? 1u : 0u)) return std::nullopt;
    // Negating while still unsigned keeps 2^63 workable: it wraps to itself and converts to the
    // smallest int64, where negating a signed value would overflow.
    return Value::currency(d->negative ? static_cast<std::int64_t>(0u - magnitude)
                                       : static_cast<std::int64_t>(magnitude));
}

// NUMERIC: a decimal text, given with the column's scale.
std::optional<Value> numericOf(const QJsonValue& cell, int scale) {
    const std::optional<DecimalText> d = splitDecimal(cell);
    if (!d) return std::nullopt;
    const std::optional<QString> fraction = fractionOf(d->fraction, scale);
    if (!fraction) return std::nullopt;
    // The text is rebuilt so that it has exactly `scale` decimals: "5" at scale 2 becomes "5.00",
    // and "5.00" at scale 0 becomes "5" without a point.
    QString text = (d->negative ? QStringLiteral("-") : QString()) + d->whole;
    if (scale > 0) text += QLatin1Char('.') + *fraction;
    return Value::decimal(text.toStdString());
}

// BYTE, INT and LONG: a JSON integer within the type's range.
std::optional<Value> integerOf(const QJsonValue& cell, qint64 low, qint64 high) {
    if (!cell.isDouble()) return std::nullopt;
    const double d = cell.toDouble();
    // The range is checked before the cast, since casting a double that is out of range is
    // undefined.
    if (d != std::floor(d) || d < double(low) || d > double(high)) return std::nullopt;
    return Value::integer(static_cast<std::int64_t>(d));
}

// BINARY and OLE: {"hex": "..."}, lower-case, "" for a zero-length value.
std::optional<Value> bytesOf(const QJsonValue& cell) {
    static const QRegularExpression form(QStringLiteral("^(?:[0-9a-f]{2})*$"));
    // toObject gives an empty object for any other kind of cell, so the lookup can come before the
    // isObject check; a missing key fails the isString test.
    const QJsonValue hex = cell.toObject().value(QLatin1String("hex"));
    if (!cell.isObject() || !hex.isString() || !form.match(hex.toString()).hasMatch())
        return std::nullopt;
    return Value::bytes(QByteArray::fromHex(hex.toString().toLatin1()).toStdString());
}

// GUID: "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" as its 16 stored bytes (the first three
// groups little-endian, the rest as written).
std::optional<Value> guidOf(const QJsonValue& cell) {
    static const QRegularExpression form(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (!cell.isString() || !form.match(cell.toString()).hasMatch()) return std::nullopt;
    // Without its dashes the text is a brace, 32 hex digits and a brace; mid(1, 32) takes the
    // digits, which make 16 bytes.
    const QByteArray raw =
        QByteArray::fromHex(cell.toString().toLatin1().replace('-', "").mid(1, 32));
    // Entry i says which written byte is stored at i. The first group 6F9619FF is taken as bytes
    // 3, 2, 1, 0 and so stored as FF 19 96 6F.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string bytes(16, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = raw[order[i]];
    return Value::guid(std::move(bytes));
}

// Two kinds of nothing must stay apart here: Value() is a proper NULL, while nullopt means that
// the cell does not fit the column. NULL is settled before the switch, so it is accepted for every
// type.
std::optional<Value> valueOf(const DumpColumn& column, const QJsonValue& cell) {
    if (cell.isNull()) return Value();
    switch (column.type) {
        case JetType::Boolean:
            if (!cell.isBool()) return std::nullopt;
            return Value::boolean(cell.toBool());
        case JetType::Byte:
            return integerOf(cell, 0, 255);
        case JetType::Int:
            return integerOf(cell, std::numeric_limits<std::int16_t>::min(),
                             std::numeric_limits<std::int16_t>::max());
        case JetType::Long:
            return integerOf(cell, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max());
        case JetType::Money:
            return moneyOf(cell);
        // For example 0.5 passes, but a plain 0.1 is refused: the nearest float, once widened, is
        // another double.
        case JetType::Float:
            // The stored 32-bit value widened: it must come back from a float unchanged.
            if (!cell.isDouble() || double(float(cell.toDouble())) != cell.toDouble())
                return std::nullopt;
            return Value::real(cell.toDouble());
        case JetType::Double:
            if (!cell.isDouble()) return std::nullopt;
            return Value::real(cell.toDouble());
        case JetType::DateTime: {
            // Dates come as an object with the number under "jetdate", so a bare number in a date
            // column is refused.
            const QJsonValue days = cell.toObject().value(QLatin1String("jetdate"));
            if (!cell.isObject() || !days.isDouble()) return std::nullopt;
            return Value::date(days.toDouble());
        }
        case JetType::Binary:
        case JetType::Ole:
            return bytesOf(cell);
        case JetType::Text:
        case JetType::Memo:
            if (!cell.isString()) return std::nullopt;
            return Value::text(cell.toString().toStdString());
        case JetType::Guid:
            return guidOf(cell);
        case JetType::Numeric:
            return numericOf(cell, column.scale);
    }
    // Reached only when the type is none of the cases above; the caller then reports the cell as
    // malformed.
    return std::nullopt;
}

QString cellText(const QJsonValue& cell) {
    // Long texts are cut to 40 characters to keep the error message readable.
    if (cell.isString()) return QLatin1Char('"') + cell.toString().left(40) + QLatin1Char('"');
    // QJsonDocument takes only an array or an object at the top, so the cell is wrapped in an
    // array and the brackets are cut off again: [3.5] becomes 3.5.
    QJsonArray wrapped{cell};
    return QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// A field that must be a JSON integer.
int intField(const QJsonObject& object, const char* name, const QString& where) {
    // An absent field reads as undefined, which is not a number, so it ends the run instead of
    // counting as 0.
    const QJsonValue v = object.value(QLatin1String(name));
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        malformed(QStringLiteral("%1: \"%2\" is not an integer").arg(where, QLatin1String(name)));
    return v.toInt();
}

// A field that must be true or false.
bool boolField(const QJsonObject& object, const char* name, const QString& where) {
    const QJsonValue v = object.value(QLatin1String(name));
    if (!v.isBool())
        malformed(QStringLiteral("%1: \"%2\" is not a boolean").arg(where, QLatin1String(name)));
    return v.toBool();
}

DumpColumn columnOf(const QJsonValue& value, const QString& where) {
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !o.value(QLatin1String("name")).isString() ||
        !o.value(QLatin1String("type")).isString())
        malformed(where + QStringLiteral(": a column without a name and a type"));
    DumpColumn c;
    c.name = o.value(QLatin1String("name")).toString();
    // Built once the name is known, so that errors in the fields below name the column.
    const QString at = where + QStringLiteral(" column ") + c.name;
    c.typeName = o.value(QLatin1String("type")).toString();
    // An unknown type name ends the run here, before any cell is read by it.
    c.type = dumpType(c.typeName);
    c.length = intField(o, "length", at);
    c.lengthInUnits = intField(o, "lengthInUnits", at);
    c.precision = intField(o, "precision", at);
    c.scale = intField(o, "scale", at);
    c.autoNumber = boolField(o, "autonumber", at);
    c.variableLength = boolField(o, "variableLength", at);
    c.compressedUnicode = boolField(o, "compressedUnicode", at);
    return c;
}

DumpTable tableOf(const QString& name, const QJsonValue& value, const QString& where) {
    const QJsonObject o = value.toObject();
    const QString at = where + QStringLiteral(" table ") + name;
    if (!value.isObject() || !o.value(QLatin1String("columns")).isArray())
        malformed(at + QStringLiteral(": no columns"));
    DumpTable t;
    t.name = name;
    for (const QJsonValue& c : o.value(QLatin1String("columns")).toArray())
        t.columns.push_back(columnOf(c, at));
    t.rowCount = intField(o, "rowCount", at);
    // A table may leave out its rows: it keeps its rowCount but has an empty `rows`, so the two
    // need not agree. When rows are given, they must.
    if (!o.contains(QLatin1String("rows"))) return t;
    if (!o.value(QLatin1String("rows")).isArray()) malformed(at + QStringLiteral(": bad rows"));
    const QJsonArray rows = o.value(QLatin1String("rows")).toArray();
    if (rows.size() != t.rowCount)
        malformed(
            QStringLiteral("%1: %2 rows, rowCount %3").arg(at).arg(rows.size()).arg(t.rowCount));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        // The lengths must match because cells are paired with columns by position alone; a short
        // or long row would otherwise shift values or drop them.
        if (!rows[r].isArray() || cells.size() != qsizetype(t.columns.size()))
            malformed(QStringLiteral("%1 row %2: not one value per column").arg(at).arg(r));
        std::vector<Value> row;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const QJsonValue cell = cells[qsizetype(c)];
            std::optional<Value> v = valueOf(t.columns[c], cell);
            if (!v)
                malformed(QStringLiteral("%1 row %2 column %3: %4 is no %5 value")
                              .arg(at)
                              .arg(r)
                              .arg(t.columns[c].name, cellText(cell), t.columns[c].typeName));
            row.push_back(std::move(*v));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace

int DumpTable::column(const QString& columnName) const {
    // The first match wins where names differ only in case.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0) return int(i);
    qFatal("the dump's table %s has no column %s", qPrintable(name), qPrintable(columnName));
}

const Value& DumpTable::value(int row, const QString& columnName) const {
    // at() throws for a row out of range, also for a negative one, which becomes a huge index when
    // cast.
    return rows.at(std::size_t(row)).at(std::size_t(column(columnName)));
}

const DumpTable& Dump::table(const QString& name) const {
    // Unlike column names, table names are matched with regard to case, as the map's keys are.
    const auto it = tables.find(name);
    if (it == tables.end()) qFatal("the dump has no table %s", qPrintable(name));
    return it->second;
}

QStringList Dump::tableNames() const {
    QStringList names;
    for (const auto& entry : tables) names << entry.first;
    return names;
}

Dump readDump(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformed(path + QStringLiteral(": ") + error.errorString());
    const QJsonObject root = document.object();
    Dump dump;
    const QJsonValue password = root.value(QLatin1String("password"));
    // The key itself is required: null means no password, while an absent key reads as undefined
    // and ends the run.
    if (password.isString())
        dump.password = password.toString();
    else if (!password.isNull())
        malformed(path + QStringLiteral(": the password is neither a text nor null"));
    if (!root.value(QLatin1String("tables")).isObject())
        malformed(path + QStringLiteral(": no tables"));
    const QJsonObject tables = root.value(QLatin1String("tables")).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it)
        dump.tables.emplace(it.key(), tableOf(it.key(), it.value(), path));
    return dump;
}

const Dump& fixtureDump(const QString& name) {
    // Adding to a std::map does not move its other entries, so references handed out earlier stay
    // valid when another fixture is read.
    static std::map<QString, Dump> read;
    auto it = read.find(name);
    if (it == read.end()) it = read.emplace(name, readDump(fixturePath(name))).first;
    return it->second;
}

JetType dumpType(const QString& typeName) {
    static const std::pair<const char*, JetType> types[] = {
        {"BOOLEAN", JetType::Boolean}, {"BYTE", JetType::Byte},
        {"INT", JetType::Int},         {"LONG", JetType::Long},
        {"MONEY", JetType::Money},     {"FLOAT", JetType::Float},
        {"DOUBLE", JetType::Double},   {"SHORT_DATE_TIME", JetType::DateTime},
        {"BINARY", JetType::Binary},   {"TEXT", JetType::Text},
        {"MEMO", JetType::Memo},       {"OLE", JetType::Ole},
        {"GUID", JetType::Guid},       {"NUMERIC", JetType::Numeric},
    };
    // The comparison is exact, so "long" is not taken for "LONG".
    for (const auto& [name, type] : types)
        if (typeName == QLatin1String(name)) return type;
    malformed(QStringLiteral("unknown column type \"%1\"").arg(typeName));
}

Value dumpValue(const DumpColumn& column, const QJsonValue& cell) {
    std::optional<Value> v = valueOf(column, cell);
    if (!v) malformed(QStringLiteral("%1 is no %2 value").arg(cellText(cell), column.typeName));
    return std::move(*v);
}

// fromStdString reads UTF-8, the encoding in which valueOf stored the text.
QString dumpText(const Value& value) { return QString::fromStdString(value.bytes()); }

}  // namespace testsupport
