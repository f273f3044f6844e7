#pragma once
// One field value as the data layer holds it: typed, with NULL distinct from every other value.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace data::values {

class Value {
  public:
    enum class Kind : std::uint8_t {
        Null,
        Boolean,   // number(): 0 or 1
        Integer,   // number(): the integer
        Currency,  // number(): the amount times 10,000
        Double,    // real(): the value
        Date,      // real(): days since 1899-12-30, the time as the fraction's magnitude
        Decimal,   // bytes(): decimal text such as "-12.3400" (ASCII, '.' as separator)
        Text,      // bytes(): UTF-8
        Bytes,     // bytes(): raw bytes
        Guid,      // bytes(): the 16 stored bytes
    };

    Value() = default;
    static Value boolean(bool v) { return Value(Kind::Boolean, std::int64_t{v ? 1 : 0}); }
    static Value integer(std::int64_t v) { return Value(Kind::Integer, v); }
    static Value currency(std::int64_t tenThousandths) {
        return Value(Kind::Currency, tenThousandths);
    }
    static Value real(double v) { return Value(Kind::Double, v); }
    static Value date(double jetDate) { return Value(Kind::Date, jetDate); }
    static Value decimal(std::string text) { return Value(Kind::Decimal, std::move(text)); }
    static Value text(std::string utf8) { return Value(Kind::Text, std::move(utf8)); }
    static Value bytes(std::string raw) { return Value(Kind::Bytes, std::move(raw)); }
    static Value guid(std::string sixteenBytes) {
        return Value(Kind::Guid, std::move(sixteenBytes));
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    std::int64_t number() const { return n_.i; }
    double real() const { return n_.d; }
    const std::string& bytes() const { return s_; }

    bool operator==(const Value& o) const;

  private:
    Value(Kind k, std::int64_t v) : kind_(k) { n_.i = v; }
    Value(Kind k, double v) : kind_(k) { n_.d = v; }
    Value(Kind k, std::string s) : kind_(k), s_(std::move(s)) {}

    Kind kind_ = Kind::Null;
    union {
        std::int64_t i;
        double d;
    } n_{0};
    std::string s_;
};

// The number a Decimal value's text stands for ("-12.3400" gives -12.34).
double decimalNumber(std::string_view decimalText);

}  // namespace data::values
