/*
 * Converts one stored Value to an integer, double, boolean or text, guided by both the column's
 * declared type and the kind the value really has. The two numeric readers first refuse column
 * types that have no number form, then let numberOf turn the value into a double and round or
 * range-check the result. The text readers go by the value's kind, and bytesAsText serves those
 * kinds that are held as bytes. Nothing is kept between calls.
 */
#include "data/values/FieldAccess.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "data/errors/ErrorCatalogue.h"
#include "data/values/TextForms.h"
#include "resultset/Cp936.h"

namespace data::values {

using resultset::DataType;
using resultset::fromCp936;
using resultset::toCp936;

namespace {

[[noreturn]] void cannotAccess(const Column& column, const char* asType) {
    throw errors::cannotAccessField(fromCp936(column.name), asType);
}

bool isBinaryType(DataType t) {
    return t == DataType::Bytes || t == DataType::VarBytes || t == DataType::Blob;
}

// A value carried as a fixed-point number with four decimal places.
double toFourPlaces(double d) {
    const double scaled = std::nearbyint(d * 10000.0);
    return scaled / 10000.0;
}

// Gives the value as a double without looking at the column's type, which the callers have
// checked. The column and asType serve only the error. NULL must be handled before the call, since
// here it ends in cannotAccess like binary and GUID values.
double numberOf(const Column& column, const Value& v, const char* asType) {
    switch (v.kind()) {
        case Value::Kind::Boolean:
        case Value::Kind::Integer:
            return static_cast<double>(v.number());
        case Value::Kind::Currency:
            // Currency is held as a whole number of ten-thousandths: 12500 reads 1.25.
            return static_cast<double>(v.number()) / 10000.0;
        case Value::Kind::Double:
        case Value::Kind::Date:
            return v.real();
        case Value::Kind::Decimal:
            return decimalNumber(v.bytes());
        case Value::Kind::Text: {
            const std::string& s = v.bytes();
            double d = 0;
            std::size_t b = s.find_first_not_of(' ');
            std::size_t e = s.find_last_not_of(' ');
            // A text that is empty or all spaces is refused as an access error, not as a malformed
            // number.
            if (b == std::string::npos) break;
            auto r = std::from_chars(s.data() + b, s.data() + e + 1, d);
            // The whole text between the outer spaces must be consumed: " 12.5 " reads 12.5, but
            // "12a" stops at the "a" and throws. from_chars ignores the locale and takes no
            // leading plus sign.
            if (r.ec == std::errc() && r.ptr == s.data() + e + 1) return d;
            throw errors::notANumber(s);
        }
        default:
            break;
    }
    cannotAccess(column, asType);
}

}  // namespace

std::int32_t fieldAsInteger(const Column& column, const Value& value) {
    // This stands before the NULL test, so a binary or GUID column throws even for NULL, whereas a
    // boolean column throws only for a value that is not NULL.
    if (isBinaryType(column.type) || column.type == DataType::Guid) cannotAccess(column, "Integer");
    if (value.isNull()) return 0;
    if (column.type == DataType::Boolean) cannotAccess(column, "Integer");
    // Integers are range-checked as 64-bit numbers and never pass through a double.
    if (value.kind() == Value::Kind::Integer) {
        const std::int64_t n = value.number();
        if (n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max())
            throw errors::outOfIntegerRange(fromCp936(column.name));
        return static_cast<std::int32_t>(n);
    }
    double d = numberOf(column, value, "Integer");
    // Rounding to four places first can change the integer: 1.49996 becomes 1.5 and then 2 in the
    // default rounding mode, where rounding once would give 1.
    if (column.type == DataType::Bcd) d = toFourPlaces(d);
    d = std::nearbyint(d);
    // The range is tested after rounding, so 2147483647.4 still fits. The negated form also
    // catches NaN, for which both comparisons are false; casting it would be undefined.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throw errors::outOfIntegerRange(fromCp936(column.name));
    return static_cast<std::int32_t>(d);
}

double fieldAsDouble(const Column& column, const Value& value) {
    if (isBinaryType(column.type) || column.type == DataType::Guid) cannotAccess(column, "Float");
    if (value.isNull()) return 0;
    if (column.type == DataType::Boolean) cannotAccess(column, "Float");
    const double d = numberOf(column, value, "Float");
    // Only Decimal values are rounded here; a Currency value has no more than four places to begin
    // with.
    if (column.type == DataType::Bcd && value.kind() == Value::Kind::Decimal)
        return toFourPlaces(d);
    return d;
}

std::string fieldAsText(const Column& column, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return std::string();
        case Value::Kind::Boolean:
            return booleanText(v.number() != 0);
        case Value::Kind::Integer:
            return largeIntText(v.number());
        case Value::Kind::Currency:
            return currencyText(v.number());
        case Value::Kind::Double:
            return doubleText(v.real());
        case Value::Kind::Date: {
            DataType t = column.type;
            // A date value in a column of some other type is written in the date-and-time form.
            if (t != DataType::Date && t != DataType::Time) t = DataType::DateTime;
            return dateTimeText(v.real(), t);
        }
        case Value::Kind::Decimal:
        case Value::Kind::Text:
        case Value::Kind::Bytes:
        case Value::Kind::Guid:
            return bytesAsText(v.kind(), v.bytes());
    }
    return std::string();
}

bool fieldAsBoolean(const Column& column, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return false;
        case Value::Kind::Boolean:
        case Value::Kind::Integer:
            return value.number() != 0;
        default:
            cannotAccess(column, "Boolean");
    }
}

std::string fieldAsUnicodeText(const Column& column, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Text:
            return value.bytes();
        case Value::Kind::Bytes: {
            static const char digits[] = "0123456789ABCDEF";
            std::string hex;
            hex.reserve(value.bytes().size() * 2);
            for (char c : value.bytes()) {
                // Where char is signed, a byte from 0x80 up would give a negative index into
                // digits without this cast. Byte 0x1F gives "1F".
                const auto b = static_cast<unsigned char>(c);
                hex += digits[b >> 4];
                hex += digits[b & 0x0F];
            }
            return hex;
        }
        case Value::Kind::Date:
            return fromCp936(fieldAsText(column, value));
        default:
            return fieldAsText(column, value);  // ASCII
    }
}

// Text is held as UTF-8 and is converted here; Decimal and Bytes are copied byte for byte.
std::string bytesAsText(Value::Kind kind, std::string_view bytes) {
    switch (kind) {
        case Value::Kind::Text:
            return toCp936(bytes);
        case Value::Kind::Decimal:
        case Value::Kind::Bytes:
            return std::string(bytes);
        case Value::Kind::Guid:
            return guidText(bytes);
        default:
            return std::string();
    }
}

}  // namespace data::values
