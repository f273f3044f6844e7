#include "data/values/Value.h"

#include <charconv>
#include <cstring>

namespace data::values {

bool Value::operator==(const Value& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Currency:
            return n_.i == o.n_.i;
        case Kind::Double:
        case Kind::Date:
            return std::memcmp(&n_.d, &o.n_.d, sizeof(double)) == 0;
        default:
            return s_ == o.s_;
    }
}

double decimalNumber(std::string_view decimalText) {
    double d = 0;
    std::from_chars(decimalText.data(), decimalText.data() + decimalText.size(), d);
    return d;
}

}  // namespace data::values
