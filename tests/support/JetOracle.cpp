/*
 * Turns the JSON dump of a fixture into the values the reader should give, and reads the real rows
 * to set beside them. The dump's type name picks a column type, and that type decides how
 * expectedValue takes the JSON apart: as a number, a string, or an object with a "hex" or
 * "jetdate" member. Money and GUID strings pass through the helpers first, which bring them to the
 * stored form. describe then words either side for a failure message.
 */
#include "support/JetOracle.h"

#include <QByteArray>

#include <cstdint>

namespace testsupport {

namespace {

// "-1234.5678" as ten-thousandths.
std::int64_t tenThousandths(const QString& text) {
    // Works on the digits as text, so no floating-point rounding can creep in. The fraction is
    // padded or cut to four digits: "1.5" becomes 1 and "5000", which gives 15000.
    QString s = text;
    const bool negative = s.startsWith('-');
    if (negative) s.remove(0, 1);
    const int dot = s.indexOf('.');
    QString whole = dot < 0 ? s : s.left(dot);
    QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    while (fraction.size() < 4) fraction += '0';
    const std::uint64_t magnitude = whole.toULongLong() * 10000u + fraction.left(4).toULongLong();
    // Negated while unsigned because the lowest currency value, -922337203685477.5808, has the
    // magnitude 2^63, which does not fit a signed 64-bit number.
    return negative ? static_cast<std::int64_t>(0u - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

// "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" as the 16 stored bytes (first three groups
// little-endian, the rest as written).
std::string guidBytes(const QString& text) {
    const QByteArray hex = text.toLatin1().replace("{", "").replace("}", "").replace("-", "");
    const QByteArray raw = QByteArray::fromHex(hex);
    // Text that does not decode to 16 bytes gives an empty string; the loop below would otherwise
    // index past the end.
    if (raw.size() != 16) return std::string();
    // Entry i is the place in the written text of stored byte i: the group 6F9619FF is stored as
    // FF 19 96 6F.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string bytes(16, '\0');
    for (int i = 0; i < 16; ++i) bytes[static_cast<std::size_t>(i)] = raw[order[i]];
    return bytes;
}

std::string hexBytes(const QJsonValue& v) {
    // A value that is no object, or has no "hex" member, ends up as empty bytes.
    const QByteArray raw = QByteArray::fromHex(v.toObject().value("hex").toString().toLatin1());
    return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

}  // namespace

data::values::JetType jetTypeOfDump(const QString& t) {
    using data::values::JetType;
    if (t == "BOOLEAN") return JetType::Boolean;
    if (t == "BYTE") return JetType::Byte;
    if (t == "INT") return JetType::Int;
    if (t == "LONG") return JetType::Long;
    if (t == "MONEY") return JetType::Money;
    if (t == "FLOAT") return JetType::Float;
    if (t == "DOUBLE") return JetType::Double;
    if (t == "SHORT_DATE_TIME") return JetType::DateTime;
    if (t == "BINARY") return JetType::Binary;
    if (t == "MEMO") return JetType::Memo;
    if (t == "OLE") return JetType::Ole;
    if (t == "GUID") return JetType::Guid;
    if (t == "NUMERIC") return JetType::Numeric;
    // Any name not listed above, TEXT included, counts as Text.
    return JetType::Text;
}

data::values::Value expectedValue(const QString& dumpType, const QJsonValue& v) {
    using data::values::Value;
    // A JSON null stands for a null value except in a BOOLEAN column, where false is expected.
    if (v.isNull()) return dumpType == "BOOLEAN" ? Value::boolean(false) : Value();
    switch (jetTypeOfDump(dumpType)) {
        case data::values::JetType::Boolean:
            return Value::boolean(v.toBool());
        case data::values::JetType::Byte:
        case data::values::JetType::Int:
        case data::values::JetType::Long:
            return Value::integer(v.toInteger());
        case data::values::JetType::Money:
            return Value::currency(tenThousandths(v.toString()));
        case data::values::JetType::Float:
        case data::values::JetType::Double:
            return Value::real(v.toDouble());
        case data::values::JetType::DateTime:
            return Value::date(v.toObject().value("jetdate").toDouble());
        case data::values::JetType::Binary:
        case data::values::JetType::Ole:
            return Value::bytes(hexBytes(v));
        case data::values::JetType::Guid:
            return Value::guid(guidBytes(v.toString()));
        case data::values::JetType::Numeric:
            return Value::decimal(v.toString().toStdString());
        case data::values::JetType::Text:
        case data::values::JetType::Memo:
            return Value::text(v.toString().toStdString());
    }
    return Value();
}

QString describe(const data::values::Value& v) {
    using K = data::values::Value::Kind;
    const QByteArray raw(v.bytes().data(), static_cast<int>(v.bytes().size()));
    switch (v.kind()) {
        case K::Null:
            return "NULL";
        case K::Boolean:
            return v.number() ? "true" : "false";
        case K::Integer:
            return QString("integer %1").arg(v.number());
        case K::Currency:
            return QString("currency %1").arg(v.number());
        case K::Double:
            // 17 significant digits tell any two different doubles apart; 0.1 prints as
            // 0.10000000000000001. With fewer, a failure message could show two equal-looking
            // numbers.
            return QString("double %1").arg(v.real(), 0, 'g', 17);
        case K::Date:
            return QString("date %1").arg(v.real(), 0, 'g', 17);
        case K::Decimal:
            return "decimal " + QString::fromLatin1(raw);
        case K::Text: {
            const QString s = QString::fromUtf8(raw);
            // The size is that of the whole text, though only its first 60 UTF-16 units are shown,
            // so a difference further on can still show in the length.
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
        // Values are taken out during the callback because the row view is only lent for it;
        // MemoryTableSource, for one, destroys its view right afterwards.
        for (std::size_t c = 0; c < table.columns.size(); ++c) values.push_back(row.value(c));
        rows.push_back(std::move(values));
    });
    return rows;
}

}  // namespace testsupport
