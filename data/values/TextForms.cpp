#include "data/values/TextForms.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "resultset/Cp936.h"

namespace data::values {

using resultset::DataType;
using resultset::timeTextToCp936;

std::string booleanText(bool value) { return value ? "True" : "False"; }

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm).
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kJetEpochToUnixDays = 25569;  // 1899-12-30 to 1970-01-01

// The calendar fields of a Jet date, with the time rounded to the millisecond.
struct CivilTime {
    int year, month, day, hour, minute, second;
};

CivilTime civilTimeOf(double jetDate) {
    CivilTime t{1899, 12, 30, 0, 0, 0};
    if (!std::isfinite(jetDate) || std::fabs(jetDate) > 2958466.0) return t;
    double dayPart = std::trunc(jetDate);
    std::int64_t days = static_cast<std::int64_t>(dayPart);
    std::int64_t ms = std::llround(std::fabs(jetDate - dayPart) * kMsPerDay);
    if (ms >= kMsPerDay) {  // rounding reached the next day
        ms -= kMsPerDay;
        days += jetDate < 0 ? -1 : 1;
    }
    civilFromDays(days - kJetEpochToUnixDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    return t;
}

std::string formatWith(const char* format, const CivilTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    char buffer[128];
    std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return timeTextToCp936(std::string_view(buffer, n));
}

}  // namespace

std::string dateTimeText(double jetDate, DataType type) {
    const CivilTime t = civilTimeOf(jetDate);
    if (type == DataType::Date) return formatWith("%x", t);
    if (type == DataType::Time) return formatWith("%X", t);
    if (t.hour == 0 && t.minute == 0 && t.second == 0) return formatWith("%x", t);
    return formatWith("%x", t) + " " + formatWith("%X", t);
}

std::string largeIntText(std::int64_t value) { return std::to_string(value); }

std::string guidText(std::string_view b) {
    if (b.size() != 16) return std::string();
    auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    char out[40];
    std::snprintf(out, sizeof out,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", u(3),
                  u(2), u(1), u(0), u(5), u(4), u(7), u(6), u(8), u(9), u(10), u(11), u(12), u(13),
                  u(14), u(15));
    return out;
}

std::string currencyText(std::int64_t v) {
    const bool negative = v < 0;
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    std::string text = std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%04u", fraction);
        std::string f = digits;
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return negative ? "-" + text : text;
}

std::string doubleText(double value) {
    char out[64];
    std::snprintf(out, sizeof out, "%.15G", value);
    return out;
}

}  // namespace data::values
