#pragma once
// Reading a field value as integer, double or text, by the rules of its column's data type.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/values/Value.h"
#include "resultset/DataType.h"

namespace data::values {

struct Column {
    std::string name;  // code page 936 bytes
    resultset::DataType type;
};

// The value as a 32-bit integer; NULL reads 0. Throws DataError when the column's type
// cannot be read so (fixed-length binary, NULL or not) or the value does not fit.
std::int32_t fieldAsInteger(const Column& column, const Value& value);

// The value as a double; NULL reads 0. A binary-coded decimal is first carried as a
// fixed-point number with four decimal places. Throws DataError as fieldAsInteger does.
double fieldAsDouble(const Column& column, const Value& value);

// The value's text form as code page 936 bytes; raw bytes for binary; NULL gives "".
std::string fieldAsText(const Column& column, const Value& value);

// The value of a boolean (or integer) column as a boolean; NULL reads false. Throws DataError
// for a value of any other kind.
bool fieldAsBoolean(const Column& column, const Value& value);

// The value's text form in UTF-8: a text unchanged, binary as hexadecimal digits, the rest as
// fieldAsText gives it; NULL gives "".
std::string fieldAsUnicodeText(const Column& column, const Value& value);

// The text form of a value held as bytes (Decimal, Text, Bytes, Guid) from the bytes alone, as
// fieldAsText gives it; other kinds give an empty text.
std::string bytesAsText(Value::Kind kind, std::string_view bytes);

}  // namespace data::values
