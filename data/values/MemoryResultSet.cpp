#include "data/values/MemoryResultSet.h"

#include <cstdint>

#include "data/errors/ErrorCatalogue.h"
#include "data/values/TextForms.h"
#include "resultset/Cp936.h"

namespace data::values {

using resultset::Bookmark;
using resultset::DataType;

namespace {

// Whether a column's values read as numbers by the general rules alone (fieldAsInteger and
// fieldAsDouble refuse binary, GUID and boolean columns).
bool readsAsNumber(DataType type) {
    return type != DataType::Bytes && type != DataType::VarBytes && type != DataType::Blob &&
           type != DataType::Guid && type != DataType::Boolean;
}

std::vector<unsigned char> numericColumns(const std::vector<Column>& columns) {
    std::vector<unsigned char> numeric;
    for (const Column& c : columns) numeric.push_back(readsAsNumber(c.type) ? 1 : 0);
    return numeric;
}

}  // namespace

MemoryResultSet::MemoryResultSet(std::vector<Column> columns, const std::vector<Row>& rows)
    : columns_(std::move(columns)), numeric_(numericColumns(columns_)), rows_(columns_.size()) {
    for (const Row& row : rows) rows_.appendRow(row);
    rows_.shrinkToFit();
}

MemoryResultSet::MemoryResultSet(std::vector<Column> columns, RowStore rows)
    : columns_(std::move(columns)), numeric_(numericColumns(columns_)), rows_(std::move(rows)) {}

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

bool MemoryResultSet::readsWholeRows() const { return true; }

namespace {

// How many rows ahead of the row being read the next rows' bytes are asked for.
constexpr std::size_t kReadAhead = 4;

}  // namespace

// The usual cells are read straight from the store; every other one, and every one that
// fails, goes through the field functions that the value functions use.
std::int32_t MemoryResultSet::integerAt(std::size_t row, std::size_t c) const {
    const Column& column = columns_[c];
    const Value::Kind kind = rows_.kind(row, c);
    if (readsAsNumber(column.type)) {
        if (kind == Value::Kind::Null) return 0;
        if (kind == Value::Kind::Integer) {
            const std::int64_t n = rows_.number(row, c);
            if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<std::int32_t>(n);
        }
    }
    return fieldAsInteger(column, rows_.value(row, c));
}

double MemoryResultSet::doubleAt(std::size_t row, std::size_t c) const {
    const Column& column = columns_[c];
    if (readsAsNumber(column.type)) {
        switch (rows_.kind(row, c)) {
            case Value::Kind::Null:
                return 0;
            case Value::Kind::Integer:
                return static_cast<double>(rows_.number(row, c));
            case Value::Kind::Currency:
                return static_cast<double>(rows_.number(row, c)) / 10000.0;
            case Value::Kind::Double:
            case Value::Kind::Date:
                return rows_.real(row, c);
            default:
                break;
        }
    }
    return fieldAsDouble(column, rows_.value(row, c));
}

std::string_view MemoryResultSet::textAt(std::size_t row, std::size_t c) const {
    switch (const Value::Kind kind = rows_.kind(row, c)) {
        case Value::Kind::Null:
            return {};
        case Value::Kind::Text:
            text_.clear();
            resultset::appendCp936(text_, rows_.bytes(row, c));
            return text_;
        case Value::Kind::Decimal:
        case Value::Kind::Bytes:
            return rows_.bytes(row, c);
        case Value::Kind::Date: {
            DataType type = columns_[c].type;
            if (type != DataType::Date && type != DataType::Time) type = DataType::DateTime;
            text_.clear();
            appendDateTimeTextAsChecked(text_, rows_.real(row, c), type);
            return text_;
        }
        case Value::Kind::Guid:
            text_ = bytesAsText(kind, rows_.bytes(row, c));
            return text_;
        default:
            text_ = fieldAsText(columns_[c], rows_.value(row, c));
            return text_;
    }
}

void MemoryResultSet::readRowAt(std::size_t row, const std::vector<resultset::ReadAs>& readAs,
                                resultset::CellSink& sink) const {
    // Rows are read one after the other: those a few rows on are asked for ahead, their cells
    // first, then the bytes of their strings.
    if (rows_.size() - row > 2 * kReadAhead) rows_.prefetchCells(row + 2 * kReadAhead);
    if (rows_.size() - row > kReadAhead) rows_.prefetchBytes(row + kReadAhead);
    const RowStore::Cells cells = rows_.cellsOf(row);
    for (std::size_t c = 0; c < readAs.size(); ++c) {
        switch (readAs[c]) {
            case resultset::ReadAs::Integer: {
                // The usual cells of a number column straight from the row, as integerAt()
                // reads them; any other through it.
                if (numeric_[c] != 0 && rows_.kind(cells, c) == Value::Kind::Integer) {
                    const std::int64_t n = rows_.number(cells, c);
                    if (n >= INT32_MIN && n <= INT32_MAX) {
                        sink.integerCell(static_cast<std::int32_t>(n));
                        break;
                    }
                }
                sink.integerCell(integerAt(row, c));
                break;
            }
            case resultset::ReadAs::Double:
                sink.doubleCell(doubleAt(row, c));
                break;
            case resultset::ReadAs::Text:
                // A text goes as the UTF-8 the store holds, for the sink to convert.
                if (rows_.kind(cells, c) == Value::Kind::Text)
                    sink.utf8TextCell(rows_.bytes(cells, c));
                else
                    sink.textCell(textAt(row, c));
                break;
        }
    }
}

void MemoryResultSet::readRow(const std::vector<resultset::ReadAs>& readAs,
                              resultset::CellSink& sink) const {
    // Without a current row, or asked for more columns than there are, the value functions
    // raise their own errors.
    if (position_ >= rows_.size() || readAs.size() > columns_.size()) {
        ResultSet::readRow(readAs, sink);
        return;
    }
    // The locale's date forms are looked at here, once, for this row and the rows read ahead
    // of it until the next call.
    checkDateForms();
    readRowAt(position_, readAs, sink);
}

bool MemoryResultSet::readRowAhead(std::size_t ahead, const std::vector<resultset::ReadAs>& readAs,
                                   resultset::CellSink& sink) const {
    if (ahead == 0) {
        readRow(readAs, sink);
        return true;
    }
    // A row that is not there, or more columns than there are, are left for readRow to read
    // (and refuse) once that row is the current one.
    if (position_ >= rows_.size() || ahead >= rows_.size() - position_ ||
        readAs.size() > columns_.size())
        return false;
    readRowAt(position_ + ahead, readAs, sink);
    return true;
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
