#include "data/values/RowStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace data::values {

namespace {

bool holdsBytes(Value::Kind k) {
    return k == Value::Kind::Decimal || k == Value::Kind::Text || k == Value::Kind::Bytes ||
           k == Value::Kind::Guid;
}

bool holdsReal(Value::Kind k) { return k == Value::Kind::Double || k == Value::Kind::Date; }

constexpr std::size_t kPrefaultAtLeast = 1u << 20;

}  // namespace

void prefault(void* from, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPrefaultAtLeast) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    // Only a speed-up: where the system lacks it, the pages come in as they are written.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)bytes;
#endif
}

void RowStore::append(const Value& v) {
    const Value::Kind k = v.kind();
    if (holdsBytes(k)) {
        appendBytes(k, v.bytes());
        return;
    }
    kinds_.push_back(static_cast<std::uint8_t>(k));
    if (holdsReal(k)) {
        const double d = v.real();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        payload_.push_back(bits);
    } else {
        payload_.push_back(static_cast<std::uint64_t>(v.number()));
    }
}

void RowStore::appendBytes(Value::Kind kind, std::string_view s) {
    kinds_.push_back(static_cast<std::uint8_t>(kind));
    payload_.push_back(bytes_.size());
    std::size_t n = s.size();
    while (n >= 0x80) {
        bytes_.push_back(static_cast<char>(0x80 | (n & 0x7f)));
        n >>= 7;
    }
    bytes_.push_back(static_cast<char>(n));
    bytes_.append(s.data(), s.size());
}

void RowStore::appendRow(const std::vector<Value>& row) {
    for (std::size_t c = 0; c < width_; ++c) append(c < row.size() ? row[c] : Value());
    finishRow();
}

std::int64_t RowStore::number(std::size_t row, std::size_t column) const {
    return static_cast<std::int64_t>(payload_[cell(row, column)]);
}

double RowStore::real(std::size_t row, std::size_t column) const {
    double d = 0;
    std::memcpy(&d, &payload_[cell(row, column)], sizeof d);
    return d;
}

std::string_view RowStore::bytes(std::size_t row, std::size_t column) const {
    std::size_t at = static_cast<std::size_t>(payload_[cell(row, column)]);
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(bytes_[at++]);
        length |= static_cast<std::size_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) break;
    }
    return std::string_view(bytes_.data() + at, length);
}

Value RowStore::value(std::size_t row, std::size_t column) const {
    switch (kind(row, column)) {
        case Value::Kind::Null:
            return Value();
        case Value::Kind::Boolean:
            return Value::boolean(number(row, column) != 0);
        case Value::Kind::Integer:
            return Value::integer(number(row, column));
        case Value::Kind::Currency:
            return Value::currency(number(row, column));
        case Value::Kind::Double:
            return Value::real(real(row, column));
        case Value::Kind::Date:
            return Value::date(real(row, column));
        case Value::Kind::Decimal:
            return Value::decimal(std::string(bytes(row, column)));
        case Value::Kind::Text:
            return Value::text(std::string(bytes(row, column)));
        case Value::Kind::Bytes:
            return Value::bytes(std::string(bytes(row, column)));
        case Value::Kind::Guid:
            return Value::guid(std::string(bytes(row, column)));
    }
    return Value();
}

void RowStore::reorder(std::vector<std::uint32_t> order) {
    if (!order_.empty())
        for (std::uint32_t& r : order) r = order_[r];
    order_ = std::move(order);
}

void RowStore::keepColumns(const std::vector<std::size_t>& columns) {
    PlainArray<std::uint8_t> kinds;
    PlainArray<std::uint64_t> payload;
    kinds.reserve(rows_ * columns.size());
    payload.reserve(rows_ * columns.size());
    for (std::size_t r = 0; r < rows_; ++r) {
        for (std::size_t c : columns) {
            kinds.push_back(kinds_[cell(r, c)]);
            payload.push_back(payload_[cell(r, c)]);
        }
    }
    width_ = columns.size();
    kinds_ = std::move(kinds);
    payload_ = std::move(payload);
    order_.clear();
}

void RowStore::shrinkToFit() {
    kinds_.shrinkToFit();
    payload_.shrinkToFit();
    bytes_.shrinkToFit();
    order_.shrink_to_fit();
}

std::size_t RowStore::heldBytes() const {
    return kinds_.capacity() + payload_.capacity() * sizeof(std::uint64_t) + bytes_.capacity() +
           order_.capacity() * sizeof(std::uint32_t);
}

}  // namespace data::values
