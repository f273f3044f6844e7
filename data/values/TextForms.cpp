#include "data/values/TextForms.h"

#include <langinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

// The date or time text as strftime makes it, for every locale and every date.
void appendGeneral(std::string& out, DataType type, const CivilTime& t) {
    if (type == DataType::Time) {
        out += formatWith("%X", t);
        return;
    }
    out += formatWith("%x", t);
    if (type == DataType::Date || (t.hour == 0 && t.minute == 0 && t.second == 0)) return;
    out += ' ';
    out += formatWith("%X", t);
}

// One piece of a format: a field filled with digits, the AM/PM text, or literal text.
struct Piece {
    enum class Kind : unsigned char {
        Text,      // `text`, already code page 936
        Day,       // %d: 01-31
        DayBlank,  // %e: the day, a blank before a single digit
        Month,     // %m
        Year,      // %Y (the dates with a four-digit year only)
        Year2,     // %y
        Hour,      // %H
        Hour12,    // %I
        Minute,    // %M
        Second,    // %S
        AmPm,      // %p
    } kind;
    std::string text;
};

// A format of the LC_TIME locale made into pieces once, for as long as the locale stays.
struct DateForm {
    // What the form was made from: the locale's formats and texts and its character set; the
    // AM/PM texts and the 12-hour format count only where the pieces use them.
    std::string dateFormat, timeFormat, codeset, ampmFormat, am, pm;
    bool usesAmPm = false, usesAmPmFormat = false;
    bool usable = false;
    std::vector<Piece> date, time;
    std::string amText, pmText;  // code page 936
    // The date text made last, for the next date of the same day (the dates of a result often
    // are of a few days).
    mutable int lastYear = 0, lastMonth = 0, lastDay = 0;
    mutable std::string lastDate;
};

// The most bytes the pieces of a form make, for the room they are made in.
constexpr std::size_t kMostFormBytes = 200;

// Appends the pieces of the strftime format `format` to `pieces`; false when the format has a
// conversion, flag or width that the pieces do not make.
bool compile(const char* format, std::vector<Piece>& pieces, DateForm& form, int depth) {
    if (depth > 4) return false;
    std::string literal;
    auto flush = [&] {
        if (literal.empty()) return;
        pieces.push_back({Piece::Kind::Text, timeTextToCp936(literal)});
        literal.clear();
    };
    auto field = [&](Piece::Kind kind) {
        flush();
        pieces.push_back({kind, {}});
    };
    auto sub = [&](const char* subformat) {
        flush();
        return compile(subformat, pieces, form, depth + 1);
    };
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            literal += *p;
            continue;
        }
        switch (*++p) {
            case '%':
                literal += '%';
                break;
            case 'n':
                literal += '\n';
                break;
            case 't':
                literal += '\t';
                break;
            case 'd':
                field(Piece::Kind::Day);
                break;
            case 'e':
                field(Piece::Kind::DayBlank);
                break;
            case 'm':
                field(Piece::Kind::Month);
                break;
            case 'Y':
                field(Piece::Kind::Year);
                break;
            case 'y':
                field(Piece::Kind::Year2);
                break;
            case 'H':
                field(Piece::Kind::Hour);
                break;
            case 'I':
                field(Piece::Kind::Hour12);
                break;
            case 'M':
                field(Piece::Kind::Minute);
                break;
            case 'S':
                field(Piece::Kind::Second);
                break;
            case 'p':
                form.usesAmPm = true;
                field(Piece::Kind::AmPm);
                break;
            case 'D':
                if (!sub("%m/%d/%y")) return false;
                break;
            case 'T':
                if (!sub("%H:%M:%S")) return false;
                break;
            case 'R':
                if (!sub("%H:%M")) return false;
                break;
            case 'r': {
                form.usesAmPmFormat = true;
                const char* ampm = nl_langinfo(T_FMT_AMPM);
                if (!sub(ampm != nullptr && *ampm != '\0' ? ampm : "%I:%M:%S %p")) return false;
                break;
            }
            default:
                return false;  // also the end of the format after a lone '%'
        }
    }
    flush();
    return true;
}

void put2(char*& at, int value) {
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
}

void copyText(char*& at, const std::string& text) {
    for (const char c : text) *at++ = c;  // a few bytes: a separator, a word
}

// The bytes the pieces make at most.
std::size_t mostBytes(const DateForm& form, const std::vector<Piece>& pieces) {
    std::size_t most = 0;
    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Kind::Text)
            most += piece.text.size();
        else if (piece.kind == Piece::Kind::AmPm)
            most += std::max(form.amText.size(), form.pmText.size());
        else
            most += 4;
    }
    return most;
}

// Makes the text of the pieces at `at`, which has room for mostBytes().
void makePieces(char*& at, const DateForm& form, const std::vector<Piece>& pieces,
                const CivilTime& t) {
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Kind::Text:
                copyText(at, piece.text);
                break;
            case Piece::Kind::AmPm:
                copyText(at, t.hour > 11 ? form.pmText : form.amText);
                break;
            case Piece::Kind::Day:
                put2(at, t.day);
                break;
            case Piece::Kind::DayBlank:
                if (t.day < 10) {
                    *at++ = ' ';
                    *at++ = static_cast<char>('0' + t.day);
                } else {
                    put2(at, t.day);
                }
                break;
            case Piece::Kind::Month:
                put2(at, t.month);
                break;
            case Piece::Kind::Year:
                put2(at, t.year / 100);
                put2(at, t.year % 100);
                break;
            case Piece::Kind::Year2:
                put2(at, t.year % 100);
                break;
            case Piece::Kind::Hour:
                put2(at, t.hour);
                break;
            case Piece::Kind::Hour12:
                put2(at, t.hour % 12 == 0 ? 12 : t.hour % 12);
                break;
            case Piece::Kind::Minute:
                put2(at, t.minute);
                break;
            case Piece::Kind::Second:
                put2(at, t.second);
                break;
        }
    }
}

// The text of a date of the pieces, as appendGeneral makes it.
void appendFromForm(std::string& out, const DateForm& form, DataType type, const CivilTime& t) {
    char text[2 * kMostFormBytes + 1];
    char* at = text;
    if (type == DataType::Time) {
        makePieces(at, form, form.time, t);
    } else {
        if (t.day != form.lastDay || t.month != form.lastMonth || t.year != form.lastYear ||
            form.lastDate.empty()) {
            makePieces(at, form, form.date, t);
            form.lastDate.assign(text, static_cast<std::size_t>(at - text));
            form.lastYear = t.year;
            form.lastMonth = t.month;
            form.lastDay = t.day;
        } else {
            copyText(at, form.lastDate);
        }
        if (type != DataType::Date && (t.hour != 0 || t.minute != 0 || t.second != 0)) {
            *at++ = ' ';
            makePieces(at, form, form.time, t);
        }
    }
    out.append(text, static_cast<std::size_t>(at - text));
}

const char* langinfo(nl_item item) {
    const char* text = nl_langinfo(item);
    return text != nullptr ? text : "";
}

bool same(const std::string& held, const char* now) { return std::strcmp(held.c_str(), now) == 0; }

// Whether the form was made from the LC_TIME locale now in use.
bool madeForNow(const DateForm& form) {
    return same(form.dateFormat, langinfo(D_FMT)) && same(form.timeFormat, langinfo(T_FMT)) &&
           same(form.codeset, langinfo(_NL_TIME_CODESET)) &&
           (!form.usesAmPmFormat || same(form.ampmFormat, langinfo(T_FMT_AMPM))) &&
           (!form.usesAmPm || (same(form.am, langinfo(AM_STR)) && same(form.pm, langinfo(PM_STR))));
}

// The form last made, and whether there is one.
DateForm heldForm;
bool formMade = false;

// The form of the current LC_TIME locale, made again whenever what it was made from changed.
// It is used only when it gives what strftime gives for a set of dates that touch every field.
const DateForm& currentForm() {
    DateForm& form = heldForm;
    bool& made = formMade;
    if (made && madeForNow(form)) return form;
    form = DateForm{};
    made = true;
    form.dateFormat = langinfo(D_FMT);
    form.timeFormat = langinfo(T_FMT);
    form.codeset = langinfo(_NL_TIME_CODESET);
    form.ampmFormat = langinfo(T_FMT_AMPM);
    form.am = langinfo(AM_STR);
    form.pm = langinfo(PM_STR);
    form.amText = timeTextToCp936(form.am);
    form.pmText = timeTextToCp936(form.pm);
    if (!compile(form.dateFormat.c_str(), form.date, form, 0) ||
        !compile(form.timeFormat.c_str(), form.time, form, 0) ||
        mostBytes(form, form.date) > kMostFormBytes || mostBytes(form, form.time) > kMostFormBytes)
        return form;
    static const CivilTime probes[] = {
        {2009, 5, 16, 19, 5, 11},  {2020, 1, 2, 0, 0, 1},    {1999, 12, 31, 12, 59, 59},
        {1000, 10, 9, 11, 30, 45}, {9999, 11, 28, 23, 1, 0}, {2000, 2, 29, 1, 10, 20},
    };
    form.usable = true;
    for (const CivilTime& t : probes) {
        for (const DataType type : {DataType::Date, DataType::Time, DataType::DateTime}) {
            std::string general, fromForm;
            appendGeneral(general, type, t);
            appendFromForm(fromForm, form, type, t);
            if (general != fromForm) form.usable = false;
        }
    }
    return form;
}

}  // namespace

std::string dateTimeText(double jetDate, DataType type) {
    std::string out;
    appendDateTimeText(out, jetDate, type);
    return out;
}

namespace {

void appendWith(const DateForm& form, std::string& out, double jetDate, DataType type) {
    const CivilTime t = civilTimeOf(jetDate);
    if (form.usable && t.year >= 1000 && t.year <= 9999)
        appendFromForm(out, form, type, t);
    else
        appendGeneral(out, type, t);
}

}  // namespace

void appendDateTimeText(std::string& out, double jetDate, DataType type) {
    appendWith(currentForm(), out, jetDate, type);
}

void appendDateTimeTextAsChecked(std::string& out, double jetDate, DataType type) {
    appendWith(formMade ? heldForm : currentForm(), out, jetDate, type);
}

void checkDateForms() { currentForm(); }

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
