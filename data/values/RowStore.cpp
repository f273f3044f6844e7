/*
 * Builds and rearranges a compact table of values, filled cell by cell from left to right. A cell
 * leaves a kind byte and a payload slot, which holds a number, the bits of a double, or the offset
 * of a length-prefixed string in a shared buffer. Columns start four bytes wide, and the first
 * double or larger number rebuilds the payload with that column at eight. Reordering only changes
 * an index over the stored rows, while dropping columns copies the cells into a new store.
 */
#include "data/values/RowStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace data::values {

namespace {

bool holdsBytes(Value::Kind k) {
    return k == Value::Kind::Decimal || k == Value::Kind::Text || k == Value::Kind::Bytes ||
           k == Value::Kind::Guid;
}

bool holdsReal(Value::Kind k) { return k == Value::Kind::Double || k == Value::Kind::Date; }

}  // namespace

void prefault(void* from, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    // From the start of the page the range starts in, which belongs to the same allocation
    // (or to the one before it in the heap): making a page resident changes none of its bytes.
    const std::uintptr_t first = start & ~(page - 1);
    // Rounding down leaves a last partial page to come in when it is written: with 4096-byte
    // pages, start 5000 and 8000 bytes give the range 4096 to 12288.
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    // Only a speed-up: where the system lacks it, the pages come in as they are written.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)bytes;
#endif
}

RowStore::RowStore(std::size_t width) : width_(width), slots_(width), wide_(width, 0) {
    for (std::size_t c = 0; c < width; ++c) slots_[c] = static_cast<std::uint32_t>(4 * c);
    rowBytes_ = 4 * width;
}

// The row's room is added before any widening, so that widen() counts the new row among those it
// copies and moves rowAt_ to match.
void RowStore::prepareCell(std::int64_t n) {
    if (column_ == 0) {
        payload_.extend(rowBytes_);
        rowAt_ = payload_.size() - rowBytes_;
    }
    if (wide_[column_] == 0 && (n < INT32_MIN || n > INT32_MAX)) widen(column_);
}

// Copies the payload of all rows, but a column goes through this at most once while appending,
// since it stays wide. With three narrow columns, widening the middle one turns slots 0, 4, 8 into
// 0, 4, 12 and rows of 12 bytes into 16.
void RowStore::widen(std::size_t column) {
    std::vector<std::uint32_t> slots(width_);
    std::size_t rowBytes = 0;
    for (std::size_t c = 0; c < width_; ++c) {
        slots[c] = static_cast<std::uint32_t>(rowBytes);
        rowBytes += wide_[c] || c == column ? 8 : 4;
    }
    // Every appended row, and the row being made (its room is there already).
    const std::size_t rows = rowBytes_ == 0 ? 0 : payload_.size() / rowBytes_;
    PlainArray<unsigned char> payload;
    payload.reserve(rows * rowBytes);
    for (std::size_t r = 0; r < rows; ++r) {
        const unsigned char* from = payload_.data() + r * rowBytes_;
        unsigned char* to = payload.extend(rowBytes);
        for (std::size_t c = 0; c < width_; ++c) {
            if (wide_[c]) {
                std::memcpy(to + slots[c], from + slots_[c], 8);
            } else {
                std::int32_t narrow = 0;
                std::memcpy(&narrow, from + slots_[c], sizeof narrow);
                if (c == column) {
                    // Converting through a signed number keeps the sign, so -1 stays -1 in eight
                    // bytes.
                    const std::int64_t n = narrow;
                    std::memcpy(to + slots[c], &n, sizeof n);
                } else {
                    std::memcpy(to + slots[c], &narrow, sizeof narrow);
                }
            }
        }
    }
    payload_ = std::move(payload);
    slots_ = std::move(slots);
    wide_[column] = 1;
    rowBytes_ = rowBytes;
    // The row being made, when its room is there already, is the last.
    rowAt_ = rows == 0 ? 0 : (rows - 1) * rowBytes;
}

void RowStore::append(const Value& v) {
    const Value::Kind k = v.kind();
    if (holdsBytes(k)) {
        appendBytes(k, v.bytes());
        return;
    }
    if (holdsReal(k)) {
        appendReal(k, v.real());
    } else {
        appendCell(k, v.number());
    }
}

void RowStore::appendReal(Value::Kind kind, double d) {
    std::int64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // The bits of a double are put in eight bytes even when they would fit in four.
    if (!wide_[column_]) widen(column_);
    // For a row's first cell the widening ran before the row had room; this call adds the room and
    // sets rowAt_ to it.
    appendCell(kind, bits);
}

void RowStore::appendBytes(Value::Kind kind, std::string_view s) {
    // The offset is taken before the length is written, so the cell points at the length. That
    // follows with its low seven bits first, the high bit meaning more to come: 300 becomes 0xAC
    // 0x02, and an empty string is one zero byte. The view must not point into bytes_, which may
    // move as it grows.
    appendCell(kind, static_cast<std::int64_t>(bytes_.size()));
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

// The new order refers to the rows as shown now, so it is composed with the old one: {2, 0, 1}
// followed by {1, 0, 2} gives {0, 2, 1}. Rows must all be appended beforehand, as order_ has no
// entry for later ones.
void RowStore::reorder(std::vector<std::uint32_t> order) {
    if (!order_.empty())
        for (std::uint32_t& r : order) r = order_[r];
    order_ = std::move(order);
}

void RowStore::keepColumns(const std::vector<std::size_t>& columns) {
    RowStore kept(columns.size());
    // Widening while the new store has no rows just lays out its slots, so the loop below can copy
    // each slot at its old width.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (wide_[columns[i]]) kept.widen(i);
    kept.kinds_.reserve(rows_ * columns.size());
    kept.payload_.reserve(rows_ * kept.rowBytes_);
    for (std::size_t r = 0; r < rows_; ++r) {
        unsigned char* to = kept.payload_.extend(kept.rowBytes_);
        // Reading through stored() writes the rows in their shown order, so the new store needs no
        // order_.
        const unsigned char* from = payload_.data() + stored(r) * rowBytes_;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::size_t c = columns[i];
            kept.kinds_.push_back(kinds_[cell(r, c)]);
            std::memcpy(to + kept.slots_[i], from + slots_[c], wide_[c] ? 8 : 4);
        }
    }
    kept.rows_ = rows_;
    // The copied offsets stay valid because the buffer moves over whole; strings of dropped
    // columns remain in it.
    kept.bytes_ = std::move(bytes_);
    *this = std::move(kept);
}

void RowStore::shrinkToFit() {
    kinds_.shrinkToFit();
    payload_.shrinkToFit();
    bytes_.shrinkToFit();
    order_.shrink_to_fit();
}

std::size_t RowStore::heldBytes() const {
    // The three arrays have one-byte elements, so their capacities are already bytes; the
    // per-column vectors are not counted.
    return kinds_.capacity() + payload_.capacity() + bytes_.capacity() +
           order_.capacity() * sizeof(std::uint32_t);
}

}  // namespace data::values
