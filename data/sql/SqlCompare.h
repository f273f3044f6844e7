#pragma once
// How the evaluator compares values: Jet's rules for numbers, texts, NULL and sort order.
#include <string>

#include "SqlAst.h"
#include "TableSource.h"
#include "Value.h"

namespace data::sql {

// The outcome of a condition under three-valued logic.
enum class Truth { False, True, Unknown };

// What a value can be compared with: only values of the same class (NULL with anything).
enum class ValueClass { Null, Number, Text, Binary, Guid };

// The class of a value (booleans, integers, currency, doubles, dates and decimals are numbers).
ValueClass classOf(const Value& value);
// The class of every value a column of this type holds.
ValueClass classOf(JetType type);

// -1, 0 or 1 for two non-NULL values of the same class: numbers by value (true is -1), texts
// without regard to case, bytes and GUIDs byte by byte.
int compareValues(const Value& a, const Value& b);

// The outcome of `a op b`: Unknown when either is NULL; the classes must match (see classOf).
Truth compareWith(const Value& a, CompareOp op, const Value& b);

// The value of a number (see classOf) as a double; numbers of different kinds compare so.
double numericValue(const Value& value);

// The value prepared for sorting: texts folded, so that orderCompare need not fold them again.
Value orderForm(const Value& value);
// -1, 0 or 1 for two values in order form; NULL sorts before every other value.
int orderCompare(const Value& a, const Value& b);

// A hash key equal for every two non-NULL values that compare equal (and rarely for others).
std::string joinKey(const Value& value);

}  // namespace data::sql
