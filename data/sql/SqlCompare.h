#pragma once
// How the evaluator compares values: Jet's rules for numbers, texts, NULL and sort order.
#include <string>

#include "data/sql/SqlAst.h"
#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace data::sql {

// The outcome of a condition under three-valued logic.
enum class Truth { False, True, Unknown };

// What a value can be compared with: only values of the same class (NULL with anything).
enum class ValueClass { Null, Number, Text, Binary, Guid };

// The class of a value (booleans, integers, currency, doubles, dates and decimals are numbers).
ValueClass classOf(const values::Value& value);
// The class of every value a column of this type holds.
ValueClass classOf(values::JetType type);

// The outcome of `a op b`: Unknown when either is NULL; the classes must match (see classOf).
// Numbers compare by value (true is -1), texts without regard to case, bytes and GUIDs byte by
// byte.
Truth compareWith(const values::Value& a, CompareOp op, const values::Value& b);

// The value of a number (see classOf) as a double; numbers of different kinds compare so.
double numericValue(const values::Value& value);

// The value prepared for sorting: texts folded, so that orderCompare need not fold them again.
values::Value orderForm(const values::Value& value);
// -1, 0 or 1 for two values in order form; NULL sorts before every other value.
int orderCompare(const values::Value& a, const values::Value& b);

// A hash key equal for every two non-NULL values that compare equal (and rarely for others).
std::string joinKey(const values::Value& value);

}  // namespace data::sql
