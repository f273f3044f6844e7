#include "data/values/MemoryResultSet.h"

#include "data/errors/ErrorCatalogue.h"

namespace data::values {

using resultset::Bookmark;
using resultset::DataType;

MemoryResultSet::MemoryResultSet(std::vector<Column> columns, const std::vector<Row>& rows)
    : columns_(std::move(columns)), rows_(columns_.size()) {
    for (const Row& row : rows) rows_.appendRow(row);
    rows_.shrinkToFit();
}

MemoryResultSet::MemoryResultSet(std::vector<Column> columns, RowStore rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

void MemoryResultSet::moveTo(std::size_t row) {
    position_ = row < rows_.size() ? row : rows_.size();
}

const Column& MemoryResultSet::column(int index) const {
    if (index < 0 || index >= columnCount()) throw errors::columnOutOfRange();
    return columns_[static_cast<std::size_t>(index)];
}

void MemoryResultSet::check(int column) const {
    this->column(column);
    if (position_ >= rows_.size()) throw errors::noCurrentRecord();
}

Value MemoryResultSet::value(int column) const {
    check(column);
    return rows_.value(position_, static_cast<std::size_t>(column));
}

int MemoryResultSet::columnCount() const { return static_cast<int>(columns_.size()); }

std::string MemoryResultSet::columnName(int column) const { return this->column(column).name; }

DataType MemoryResultSet::columnType(int column) const { return this->column(column).type; }

// The value is read first: it checks the column and the row in their order, before the
// column's type is looked at.
std::int32_t MemoryResultSet::valueAsInteger(int column) const {
    const Value v = value(column);
    return fieldAsInteger(this->column(column), v);
}

double MemoryResultSet::valueAsDouble(int column) const {
    const Value v = value(column);
    return fieldAsDouble(this->column(column), v);
}

std::string MemoryResultSet::valueAsText(int column) const {
    check(column);
    const Column& c = this->column(column);
    const auto index = static_cast<std::size_t>(column);
    // Strings go from the store to their text form without a value of their own in between.
    switch (const Value::Kind kind = rows_.kind(position_, index)) {
        case Value::Kind::Text:
        case Value::Kind::Decimal:
        case Value::Kind::Bytes:
        case Value::Kind::Guid:
            return bytesAsText(kind, rows_.bytes(position_, index));
        default:
            return fieldAsText(c, rows_.value(position_, index));
    }
}

bool MemoryResultSet::valueIsNull(int column) const {
    check(column);
    return rows_.kind(position_, static_cast<std::size_t>(column)) == Value::Kind::Null;
}

bool MemoryResultSet::valueAsBoolean(int column) const {
    return fieldAsBoolean(this->column(column), value(column));
}

std::string MemoryResultSet::valueAsUnicodeText(int column) const {
    check(column);
    const auto index = static_cast<std::size_t>(column);
    // A text goes from the store as it is, without a value of its own in between.
    if (rows_.kind(position_, index) == Value::Kind::Text)
        return std::string(rows_.bytes(position_, index));
    return fieldAsUnicodeText(this->column(column), rows_.value(position_, index));
}

void MemoryResultSet::first() { position_ = 0; }

void MemoryResultSet::next() {
    if (position_ < rows_.size()) ++position_;
}

bool MemoryResultSet::eof() const { return position_ >= rows_.size(); }

void MemoryResultSet::disableControls() { ++disableCount_; }

void MemoryResultSet::enableControls() {
    if (disableCount_ > 0) --disableCount_;
}

bool MemoryResultSet::controlsDisabled() const { return disableCount_ > 0; }

Bookmark MemoryResultSet::bookmark() const {
    if (position_ >= rows_.size()) return std::nullopt;
    return static_cast<std::uint64_t>(position_);
}

bool MemoryResultSet::bookmarkValid(const Bookmark& mark) const {
    return mark.has_value() && *mark < rows_.size();
}

void MemoryResultSet::gotoBookmark(const Bookmark& mark) {
    if (!bookmarkValid(mark)) throw errors::invalidBookmark();
    position_ = static_cast<std::size_t>(*mark);
}

}  // namespace data::values
