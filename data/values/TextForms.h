#pragma once
// The text forms of field values, made in this one place for every result set.
#include <cstdint>
#include <string>
#include <string_view>

#include "resultset/DataType.h"

namespace data::values {

// "True" or "False".
std::string booleanText(bool value);

// A Jet date (days since 1899-12-30, the time as the fraction's magnitude) in the system's
// short date format (%x of LC_TIME), long time format (%X), or both joined by a blank for a
// date-time, whose time is left out when hours, minutes and seconds are all zero.
// The result is code page 936 bytes.
std::string dateTimeText(double jetDate, resultset::DataType type);

// The same, appended to `out`: no allocation once `out` has room. The texts of the LC_TIME
// locale's formats are made once per locale and the digits filled in; formats with conversions
// beyond plain digits, AM/PM and literal text go through strftime for every date.
void appendDateTimeText(std::string& out, double jetDate, resultset::DataType type);

// appendDateTimeText with the forms of the LC_TIME locale as the last look at the locale found
// it (taken now when there was none), not looked at again for every date: for the dates of a
// walk over many rows, which needs not see a change of locale while it lasts. Whoever starts
// such a walk calls checkDateForms() first.
void appendDateTimeTextAsChecked(std::string& out, double jetDate, resultset::DataType type);
// Looks at the LC_TIME locale now, making its forms again when it changed.
void checkDateForms();

// A 64-bit integer as its decimal digits.
std::string largeIntText(std::int64_t value);

// 16 stored GUID bytes as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string guidText(std::string_view sixteenBytes);

// An amount held in ten-thousandths, shortest decimal form ("1234.5", "-0.0001", "0").
std::string currencyText(std::int64_t tenThousandths);

// A double in its shortest general form with up to 15 significant digits.
std::string doubleText(double value);

}  // namespace data::values
