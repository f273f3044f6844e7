#pragma once
// Rows of values held compactly: one kind byte per cell, a payload of four bytes per cell of a
// column whose values all fit in 32 bits (integers, booleans, NULL, where a text's bytes start)
// and of eight bytes otherwise (doubles, dates, larger numbers), and the bytes of every text,
// decimal, binary and GUID value in one shared buffer, so that a row costs no heap object of its
// own and a whole result is freed in a few calls.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

#include "data/values/Value.h"

namespace data::values {

// Makes the pages of [from, from + bytes) resident in one system call, instead of one page
// fault for each page as it is first written.
void prefault(void* from, std::size_t bytes);

// An array of at least this many bytes has its pages made resident a little ahead of its
// writes, a run of kPrefaultAhead bytes at a time; a smaller one takes them as it writes them.
constexpr std::size_t kPrefaultFrom = std::size_t{1} << 20;
constexpr std::size_t kPrefaultAhead = std::size_t{128} << 10;

// Asks the processor to bring the cache line at `at` in, without waiting for it: a hint with no
// effect on any value. Written as a statement the compiler must keep: it drops a bare
// __builtin_prefetch from an inline function it finds free of effects, and its callers with it.
inline void prefetchLine(const void* at) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#else
    __builtin_prefetch(at);
    asm volatile("" : : "r"(at) : "memory");
#endif
}

// A growable array of plain values that grows with realloc, so that a large one is moved by the
// system (its pages remapped) instead of copied.

template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    PlainArray() = default;
    PlainArray(const PlainArray& o) { *this = o; }
    PlainArray(PlainArray&& o) noexcept
        : data_(o.data_), size_(o.size_), capacity_(o.capacity_), ready_(o.ready_) {
        o.data_ = nullptr;
        o.size_ = o.capacity_ = o.ready_ = 0;
    }
    PlainArray& operator=(const PlainArray& o) {
        if (this == &o) return *this;
        size_ = 0;
        reserve(o.size_);
        if (o.size_ != 0) std::memcpy(data_, o.data_, o.size_ * sizeof(T));
        size_ = o.size_;
        return *this;
    }
    PlainArray& operator=(PlainArray&& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        std::swap(ready_, o.ready_);
        return *this;
    }
    ~PlainArray() { std::free(data_); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    void push_back(T v) {
        if (size_ >= ready_) makeRoom(size_ + 1);
        data_[size_++] = v;
    }
    // Adds n values left as they are, to be written through the pointer returned.
    T* extend(std::size_t n) {
        if (size_ + n > ready_) makeRoom(size_ + n);
        T* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Keeps only the first n values (n at most size()).
    void truncate(std::size_t n) { size_ = n; }
    // Adds n values copied from `from`.
    void append(const T* from, std::size_t n) {
        if (n == 0) return;
        if (size_ + n > ready_) makeRoom(size_ + n);
        std::memcpy(data_ + size_, from, n * sizeof(T));
        size_ += n;
    }
    void reserve(std::size_t n) {
        if (n > capacity_) resizeTo(n);
    }
    void shrinkToFit() {
        if (capacity_ > size_) resizeTo(size_);
    }

  private:
    // Makes room up to `end` ready to be written.
    [[gnu::noinline]] void makeRoom(std::size_t end) {
        if (end > capacity_) grow(end);
        makeResident(end);
    }
    void grow(std::size_t atLeast) {
        std::size_t n = capacity_ < 64 ? 64 : capacity_ * 2;
        if (n < atLeast) n = atLeast;
        resizeTo(n);
    }
    void resizeTo(std::size_t n) {
        if (n == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = ready_ = 0;
            return;
        }
        void* p = std::realloc(data_, n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = n;
        if (ready_ > n) ready_ = n;
    }
    // Makes the room up to `end` resident, and a run beyond it: one system call for a run of
    // pages, instead of a page fault for each. Room not yet written is brought in only that
    // little ahead, so that the resident set stays that of the values held, not of the room
    // reserved. A small array takes its pages as it writes them.
    void makeResident(std::size_t end) {
        if (capacity_ * sizeof(T) < kPrefaultFrom) {
            ready_ = capacity_;
            return;
        }
        if (end <= ready_) return;
        std::size_t to = end + kPrefaultAhead / sizeof(T);
        if (to > capacity_) to = capacity_;
        prefault(data_ + ready_, (to - ready_) * sizeof(T));
        ready_ = to;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    // The room from the start that can be written without more ado: resident already, or in
    // a small array, within the capacity.
    std::size_t ready_ = 0;
};

class RowStore {
  public:
    // A row of a store: its cells read as values.
    class RowRef {
      public:
        class iterator {
          public:
            iterator(const RowStore* store, std::size_t row, std::size_t column)
                : store_(store), row_(row), column_(column) {}
            Value operator*() const { return store_->value(row_, column_); }
            iterator& operator++() {
                ++column_;
                return *this;
            }
            bool operator!=(const iterator& o) const { return column_ != o.column_; }

          private:
            const RowStore* store_;
            std::size_t row_, column_;
        };

        RowRef(const RowStore* store, std::size_t row) : store_(store), row_(row) {}
        std::size_t size() const { return store_->width(); }
        Value operator[](std::size_t column) const { return store_->value(row_, column); }
        iterator begin() const { return iterator(store_, row_, 0); }
        iterator end() const { return iterator(store_, row_, store_->width()); }

      private:
        const RowStore* store_;
        std::size_t row_;
    };

    class iterator {
      public:
        iterator(const RowStore* store, std::size_t row) : store_(store), row_(row) {}
        RowRef operator*() const { return RowRef(store_, row_); }
        iterator& operator++() {
            ++row_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return row_ != o.row_; }

      private:
        const RowStore* store_;
        std::size_t row_;
    };

    // A store of rows of `width` cells each.
    explicit RowStore(std::size_t width = 0);

    std::size_t width() const { return width_; }
    // The number of whole rows.
    std::size_t size() const { return rows_; }
    bool empty() const { return size() == 0; }

    // Adds the next cell of the row being made; finishRow() closes it after `width()` cells.
    void append(const Value& v);
    void finishRow() {
        ++rows_;
        column_ = 0;
    }
    // Adds a cell of a kind held as a number (Null, Boolean, Integer or Currency) with this
    // number (0 for Null).
    void appendNumber(Value::Kind kind, std::int64_t n) { appendCell(kind, n); }
    // Adds a cell of a kind held as a double (Double or Date).
    void appendReal(Value::Kind kind, double d);
    // Adds a cell of a kind held as bytes (Decimal, Text, Bytes or Guid) with these bytes.
    void appendBytes(Value::Kind kind, std::string_view bytes);
    // Adds a cell of a kind held as bytes whose bytes, at most `bound` of them, `write(to)`
    // writes at `to`, returning their end, or null when it cannot; then nothing is added and
    // the result is false. The bytes are written in place, not copied.
    template <typename Write>
    bool appendBytesWith(Value::Kind kind, std::size_t bound, Write write) {
        constexpr std::size_t lengthBytes = (sizeof(std::size_t) * 8 + 6) / 7;
        const std::size_t at = bytes_.size();
        char* start = bytes_.extend(lengthBytes + bound) + 1;  // a short text's one length byte
        const char* end = write(start);
        if (end == nullptr) {
            bytes_.truncate(at);
            return false;
        }
        const auto n = static_cast<std::size_t>(end - start);
        std::size_t prefix = 1;
        for (std::size_t rest = n >> 7; rest != 0; rest >>= 7) ++prefix;
        if (prefix > 1) std::memmove(start + prefix - 1, start, n);
        char* p = start - 1;
        std::size_t rest = n;
        for (; rest >= 0x80; rest >>= 7) *p++ = static_cast<char>(0x80 | (rest & 0x7f));
        *p = static_cast<char>(rest);
        bytes_.truncate(at + prefix + n);
        appendCell(kind, static_cast<std::int64_t>(at));
        return true;
    }
    // Adds a row: its first `width()` values, NULL for any it lacks.
    void appendRow(const std::vector<Value>& row);

    Value::Kind kind(std::size_t row, std::size_t column) const {
        return static_cast<Value::Kind>(kinds_[cell(row, column)]);
    }
    // The payload of a Boolean, Integer or Currency cell.
    std::int64_t number(std::size_t row, std::size_t column) const { return payload(row, column); }
    // The payload of a Double or Date cell.
    double real(std::size_t row, std::size_t column) const {
        const std::int64_t bits = payload(row, column);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // The bytes of a Decimal, Text, Bytes or Guid cell.
    std::string_view bytes(std::size_t row, std::size_t column) const {
        return bytesAt(static_cast<std::size_t>(payload(row, column)));
    }
    // The cell as a value of its own.
    Value value(std::size_t row, std::size_t column) const;

    // Where the cells of one row are kept, for reading them one after the other: the reads
    // below are those above, with the row found once.
    struct Cells {
        const std::uint8_t* kinds;
        const unsigned char* payload;
    };
    Cells cellsOf(std::size_t row) const {
        const std::size_t at = stored(row);
        return Cells{kinds_.data() + at * width_, payload_.data() + at * rowBytes_};
    }
    Value::Kind kind(const Cells& cells, std::size_t column) const {
        return static_cast<Value::Kind>(cells.kinds[column]);
    }
    std::int64_t number(const Cells& cells, std::size_t column) const {
        return slotValue(cells.payload + slots_[column], wide_[column] != 0);
    }
    std::string_view bytes(const Cells& cells, std::size_t column) const {
        return bytesAt(static_cast<std::size_t>(number(cells, column)));
    }

    // Hints that the cells of `row` (there) are read soon, so that the processor brings them
    // into its caches meanwhile: rows shown in another order than they were appended lie
    // scattered over the store. prefetchBytes() does the same for the bytes of its strings, and
    // reads its cells to find them: best called once prefetchCells() has had time to work.
    void prefetchCells(std::size_t row) const {
        if (width_ == 0) return;
        const std::size_t at = stored(row);
        const std::uint8_t* kinds = kinds_.data() + at * width_;
        prefetchLine(kinds);
        prefetchLine(kinds + width_ - 1);
        const unsigned char* payload = payload_.data() + at * rowBytes_;
        for (std::size_t b = 0; b < rowBytes_; b += 64) prefetchLine(payload + b);
        prefetchLine(payload + rowBytes_ - 1);
    }
    // The strings of a row lie one after the other, in the order of its columns: the first
    // one's two lines are asked for.
    void prefetchBytes(std::size_t row) const {
        const Cells cells = cellsOf(row);
        for (std::size_t c = 0; c < width_; ++c) {
            const auto k = static_cast<Value::Kind>(cells.kinds[c]);
            if (k == Value::Kind::Text || k == Value::Kind::Decimal || k == Value::Kind::Bytes ||
                k == Value::Kind::Guid) {
                const auto at = static_cast<std::size_t>(number(cells, c));
                prefetchLine(bytes_.data() + at);
                if (bytes_.size() - at > 64) prefetchLine(bytes_.data() + at + 64);
                return;
            }
        }
    }

    RowRef operator[](std::size_t row) const { return RowRef(this, row); }
    RowRef front() const { return RowRef(this, 0); }
    RowRef back() const { return RowRef(this, size() - 1); }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

    // Puts the rows in a new order: row i becomes the former row order[i] (a permutation of
    // the rows).
    void reorder(std::vector<std::uint32_t> order);
    // Keeps only the listed columns, in the order listed.
    void keepColumns(const std::vector<std::size_t>& columns);
    // Gives back the room reserved beyond what the rows use.
    void shrinkToFit();
    // The bytes the store holds on the heap (its reserved room included).
    std::size_t heldBytes() const;

  private:
    // The string whose length starts at `at` in bytes_.
    std::string_view bytesAt(std::size_t at) const {
        auto b = static_cast<unsigned char>(bytes_[at++]);
        std::size_t length = b & 0x7f;
        for (int shift = 7; (b & 0x80) != 0; shift += 7) {
            b = static_cast<unsigned char>(bytes_[at++]);
            length |= static_cast<std::size_t>(b & 0x7f) << shift;
        }
        return std::string_view(bytes_.data() + at, length);
    }
    // The appended row shown at `row`.
    std::size_t stored(std::size_t row) const { return order_.empty() ? row : order_[row]; }
    // Where the cell of a row and column is kept.
    std::size_t cell(std::size_t row, std::size_t column) const {
        return stored(row) * width_ + column;
    }
    // The payload of a cell, sign-extended from a narrow column's four bytes.
    std::int64_t payload(std::size_t row, std::size_t column) const {
        return slotValue(payload_.data() + stored(row) * rowBytes_ + slots_[column],
                         wide_[column] != 0);
    }
    // The value a payload slot holds: eight bytes where `wide`, else four sign-extended.
    static std::int64_t slotValue(const unsigned char* slot, bool wide) {
        if (wide) {
            std::int64_t n = 0;
            std::memcpy(&n, slot, sizeof n);
            return n;
        }
        std::int32_t narrow = 0;
        std::memcpy(&narrow, slot, sizeof narrow);
        return narrow;
    }
    // Adds the next cell with this kind and payload.
    void appendCell(Value::Kind kind, std::int64_t n) {
        const std::size_t c = column_;
        if (c == 0 || (wide_[c] == 0 && (n < INT32_MIN || n > INT32_MAX))) {
            prepareCell(n);
        }
        ++column_;
        kinds_.push_back(static_cast<std::uint8_t>(kind));
        unsigned char* slot = payload_.data() + rowAt_ + slots_[c];
        if (wide_[c] != 0) {
            std::memcpy(slot, &n, sizeof n);
        } else {
            const auto narrow = static_cast<std::int32_t>(n);
            std::memcpy(slot, &narrow, sizeof narrow);
        }
    }
    // Before the next cell, of payload n, is added: makes room for the row when it is the
    // row's first, and widens its column when n needs eight bytes.
    void prepareCell(std::int64_t n);
    // Gives column `column` eight bytes of payload in every row, those appended so far included.
    void widen(std::size_t column);

    std::size_t width_;
    std::size_t rows_ = 0;
    std::size_t column_ = 0;          // the cells of the row being made so far
    std::size_t rowAt_ = 0;           // where the payload of the row being made starts
    PlainArray<std::uint8_t> kinds_;  // one Value::Kind per cell, row after row as appended
    // Per appended row rowBytes_ bytes: each cell's number, or where its bytes start, at
    // slots_[column] (four bytes, or eight where wide_[column]).
    PlainArray<unsigned char> payload_;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint8_t> wide_;  // 1 for a column of eight bytes
    std::size_t rowBytes_ = 0;
    PlainArray<char> bytes_;            // each string as its length (7 bits a byte), then it
    std::vector<std::uint32_t> order_;  // the appended row shown at each row; empty: as added
};

}  // namespace data::values
