/*
 * Gives a query its answers about values: a truth value for a condition, an order for sorting and
 * a byte string for hash joins. A value's class is found first and picks the comparison, and
 * numbers go through compareNumbers in conditions and sorting alike. Sorting splits its work:
 * orderForm folds each text once, then orderCompare needs only the bytes. joinKey uses the same
 * classes and folding, since a hash join finds only rows whose keys match exactly. Nothing is kept
 * between calls.
 */
#include "data/sql/SqlCompare.h"

#include <cstring>

#include "data/values/CaseFold.h"

namespace data::sql {

using values::decimalNumber;
using values::foldCase;
using values::JetType;
using values::Value;
namespace {

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Byte strings compared as unsigned bytes, a shorter prefix first.
int compareBytes(const std::string& a, const std::string& b) {
    // memcmp promises only a sign, so it is reduced to -1 or 1. "ab" and "abc" tie on their two
    // shared bytes, then the sizes 2 and 3 give -1.
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return threeWay(a.size(), b.size());
}

bool isExactInteger(Value::Kind k) {
    return k == Value::Kind::Integer || k == Value::Kind::Boolean;
}

// Jet's integer for an integer or a boolean (true is -1).
std::int64_t exactInteger(const Value& v) {
    if (v.kind() == Value::Kind::Boolean) return v.number() != 0 ? -1 : 0;
    return v.number();
}

// Two integers or booleans compare as 64-bit numbers, because a double cannot tell 2^53 from 2^53
// + 1. Two currency amounts compare by their stored integers, also exactly. Every other pairing
// goes through double.
int compareNumbers(const Value& a, const Value& b) {
    if (isExactInteger(a.kind()) && isExactInteger(b.kind()))
        return threeWay(exactInteger(a), exactInteger(b));
    if (a.kind() == Value::Kind::Currency && b.kind() == Value::Kind::Currency)
        return threeWay(a.number(), b.number());
    const double x = numericValue(a), y = numericValue(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The rank is the declaration order of ValueClass. Null stands first there, which is what sorts
// NULL before everything else; reordering the enum changes query results.
int classRank(ValueClass c) { return static_cast<int>(c); }

}  // namespace

ValueClass classOf(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return ValueClass::Null;
        case Value::Kind::Text:
            return ValueClass::Text;
        case Value::Kind::Bytes:
            return ValueClass::Binary;
        case Value::Kind::Guid:
            return ValueClass::Guid;
        // Every kind not named above counts as a number, so a new non-numeric kind needs its own
        // case here.
        default:
            return ValueClass::Number;
    }
}

ValueClass classOf(JetType type) {
    switch (type) {
        case JetType::Text:
        case JetType::Memo:
            return ValueClass::Text;
        case JetType::Binary:
        case JetType::Ole:
            return ValueClass::Binary;
        case JetType::Guid:
            return ValueClass::Guid;
        default:
            return ValueClass::Number;
    }
}

double numericValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Boolean:
        case Value::Kind::Integer:
            return static_cast<double>(exactInteger(v));
        case Value::Kind::Currency:
            // Currency is held in ten-thousandths: a stored 12500 is 1.25.
            return static_cast<double>(v.number()) / 10000.0;
        case Value::Kind::Double:
        case Value::Kind::Date:
            return v.real();
        case Value::Kind::Decimal:
            return decimalNumber(v.bytes());
        default:
            return 0;
    }
}

namespace {

// -1, 0 or 1 for two non-NULL values of the same class: numbers by value (true is -1), texts
// without regard to case, bytes and GUIDs byte by byte.
int compareValues(const Value& a, const Value& b) {
    switch (classOf(a)) {
        case ValueClass::Number:
            return compareNumbers(a, b);
        case ValueClass::Text:
            return values::compareIgnoringCase(a.bytes(), b.bytes());
        case ValueClass::Binary:
        case ValueClass::Guid:
            return compareBytes(a.bytes(), b.bytes());
        case ValueClass::Null:
            break;
    }
    // Reached only for NULL, which compareWith has already answered with Unknown.
    return 0;
}

}  // namespace

Truth compareWith(const Value& a, CompareOp op, const Value& b) {
    if (a.isNull() || b.isNull()) return Truth::Unknown;
    // The class of `a` alone picks the comparison, so evaluate in the executor throws typeMismatch
    // for differing classes before calling.
    const int c = compareValues(a, b);
    bool r = false;
    switch (op) {
        case CompareOp::Equal:
            r = c == 0;
            break;
        case CompareOp::NotEqual:
            r = c != 0;
            break;
        case CompareOp::Less:
            r = c < 0;
            break;
        case CompareOp::Greater:
            r = c > 0;
            break;
        case CompareOp::LessEqual:
            r = c <= 0;
            break;
        case CompareOp::GreaterEqual:
            r = c >= 0;
            break;
    }
    return r ? Truth::True : Truth::False;
}

Value orderForm(const Value& v) {
    if (v.kind() == Value::Kind::Text) return Value::text(foldCase(v.bytes()));
    return v;
}

int orderCompare(const Value& a, const Value& b) {
    const ValueClass ca = classOf(a), cb = classOf(b);
    // Unlike a condition, a sort accepts mixed classes: any number comes before any text.
    if (ca != cb) return threeWay(classRank(ca), classRank(cb));
    switch (ca) {
        case ValueClass::Null:
            return 0;
        case ValueClass::Number:
            return compareNumbers(a, b);
        default:
            return compareBytes(a.bytes(), b.bytes());
    }
}

std::string joinKey(const Value& v) {
    std::string key;
    switch (classOf(v)) {
        case ValueClass::Number: {
            double d = numericValue(v);
            // -0.0 equals 0 but has another sign bit, and the key copies the raw bytes.
            if (d == 0) d = 0;  // -0 and 0 are one key
            key.resize(1 + sizeof d);
            // The leading letter keeps classes apart, so the text "1" never meets the number 1.
            key[0] = 'n';
            std::memcpy(&key[1], &d, sizeof d);
            return key;
        }
        case ValueClass::Text:
            return "t" + foldCase(v.bytes());
        case ValueClass::Binary:
            return "b" + v.bytes();
        case ValueClass::Guid:
            return "g" + v.bytes();
        case ValueClass::Null:
            break;
    }
    // NULL yields an empty key; the executor skips NULLs both when building the index and when
    // probing it.
    return key;
}

}  // namespace data::sql
