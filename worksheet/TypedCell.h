#pragma once
// A field as the formats that keep types and every character take it (xlsx, csv): a number, a
// boolean, a date or time, or a UTF-8 text, chosen by the column's declared data type.
#include <string>

#include "resultset/ResultSet.h"

namespace worksheet {

struct TypedCell {
    enum class Kind {
        Empty,     // no cell: a NULL that the worksheet shows as an empty text
        Number,    // `number`
        Boolean,   // `flag`
        Date,      // `number`: a serial day in the 1900 date system, shown as a date
        Time,      // `number`: a fraction of a day, shown as a time
        DateTime,  // `number`: a serial day with its time, shown as date and time
        Text,      // `text`, UTF-8
    };
    Kind kind = Kind::Empty;
    double number = 0;
    bool flag = false;
    std::string text;
};

// The current row's value of `column`. The columns the worksheet fills with integer and
// floating cells give numbers (NULL reads 0, as there); booleans give booleans; dates and times
// give date cells, or their text where the 1900 date system has no day for them (before
// 1900-01-01); 64-bit integers give numbers while a double holds them exactly; the rest text.
TypedCell typedCellOf(const resultset::ResultSet& resultSet, int column);

// A text cell of `utf8`, empty when the text is.
TypedCell textCell(std::string utf8);

// The date, time or date-time `cell` as it is shown: "yyyy-mm-dd", "hh:mm:ss" or both.
std::string dateCellText(const TypedCell& cell);

}  // namespace worksheet
