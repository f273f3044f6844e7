#include "worksheet/TypedCell.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "worksheet/CellCategory.h"
#include "worksheet/NumberText.h"

namespace worksheet {
namespace {

using resultset::DataType;

constexpr double kMsPerDay = 86400000.0;
// Days from 1899-12-30, the database's day 0, to 1970-01-01.
constexpr std::int64_t kDay0ToUnix = 25569;
// The database's day of 1900-03-01, from which its days and the 1900 date system's agree; the
// system counts a 29 February 1900 that never was, so the days before it are one less there.
constexpr double kFirstAgreeingDay = 61;
// The database's day of 1900-01-01, day 1 of the 1900 date system.
constexpr double kFirstSystemDay = 2;
// The database's day of 10000-01-01, the day after the system's last.
constexpr double kPastLastSystemDay = 2958466;
// The largest integer magnitude a double holds exactly.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

struct Civil {
    int year, month, day, hour, minute, second;
};

// A database day (days from 1899-12-30, the time as the fraction's magnitude) as calendar fields,
// the time rounded to the second.
Civil civilOf(double serial) {
    double whole = std::trunc(serial);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * 86400.0));
    auto days = static_cast<std::int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date.
    std::int64_t z = days - kDay0ToUnix + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
    c.hour = static_cast<int>(seconds / 3600);
    c.minute = static_cast<int>(seconds / 60 % 60);
    c.second = static_cast<int>(seconds % 60);
    return c;
}

// The database day `serial` in the 1900 date system.
double systemDay(double serial) { return serial >= kFirstAgreeingDay ? serial : serial - 1; }

// The database day back from the 1900 date system's day `day`.
double databaseDay(double day) { return day >= kFirstAgreeingDay ? day : day + 1; }

std::string isoText(const Civil& c, TypedCell::Kind kind) {
    char text[48];
    if (kind == TypedCell::Kind::Date)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    else if (kind == TypedCell::Kind::Time)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
    return text;
}

TypedCell number(double value) {
    // An infinity or a NaN has no place among the numbers of a sheet: its text stands instead.
    if (!std::isfinite(value)) return textCell(numberText(value));
    TypedCell cell;
    cell.kind = TypedCell::Kind::Number;
    cell.number = value == 0 ? 0.0 : value;  // a negative zero is shown as 0, and held so
    return cell;
}

TypedCell dateCell(double serial, DataType type) {
    TypedCell cell;
    if (!std::isfinite(serial)) return cell;
    // Rounded to the millisecond, as the worksheet's date texts are.
    serial =
        std::trunc(serial) +
        std::copysign(std::round(std::fabs(serial - std::trunc(serial)) * kMsPerDay) / kMsPerDay,
                      serial);
    const double fraction = std::fabs(serial - std::trunc(serial));
    if (type == DataType::Time) {
        cell.kind = TypedCell::Kind::Time;
        cell.number = fraction;
        return cell;
    }
    cell.kind =
        type == DataType::Date || fraction == 0 ? TypedCell::Kind::Date : TypedCell::Kind::DateTime;
    // Outside the system's days (before 1900-01-01, after 9999-12-31): kept as its text.
    if (serial < kFirstSystemDay || serial >= kPastLastSystemDay) {
        cell.text = isoText(civilOf(serial), cell.kind);
        cell.kind = TypedCell::Kind::Text;
        return cell;
    }
    cell.number = systemDay(cell.kind == TypedCell::Kind::Date ? std::trunc(serial) : serial);
    return cell;
}

TypedCell largeInteger(std::string digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size() && value <= kExactInDouble &&
        value >= -kExactInDouble)
        return number(static_cast<double>(value));
    return textCell(std::move(digits));
}

}  // namespace

TypedCell textCell(std::string utf8) {
    TypedCell cell;
    if (utf8.empty()) return cell;
    cell.kind = TypedCell::Kind::Text;
    cell.text = std::move(utf8);
    return cell;
}

TypedCell typedCellOf(const resultset::ResultSet& resultSet, int column) {
    const DataType type = resultSet.columnType(column);
    switch (cellCategoryOf(type)) {
        case CellCategory::Integer:
            return number(resultSet.valueAsInteger(column));
        case CellCategory::Float:
            return number(resultSet.valueAsDouble(column));
        case CellCategory::Text:
            break;
    }
    if (resultSet.valueIsNull(column)) return TypedCell{};
    switch (type) {
        case DataType::Boolean: {
            TypedCell cell;
            cell.kind = TypedCell::Kind::Boolean;
            cell.flag = resultSet.valueAsBoolean(column);
            return cell;
        }
        case DataType::Date:
        case DataType::Time:
        case DataType::DateTime:
            return dateCell(resultSet.valueAsDouble(column), type);
        case DataType::LargeInt:
            return largeInteger(resultSet.valueAsUnicodeText(column));
        default:
            return textCell(resultSet.valueAsUnicodeText(column));
    }
}

std::string dateCellText(const TypedCell& cell) {
    return isoText(
        civilOf(cell.kind == TypedCell::Kind::Time ? cell.number : databaseDay(cell.number)),
        cell.kind);
}

}  // namespace worksheet
