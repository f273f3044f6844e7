/*
 * Walks a table's data pages and passes each live row to a callback, with the reader itself as the
 * view of that row. Loading a slot has the decoder check the row's structure, then points row_ at
 * its bytes in one of two page buffers; column values are decoded from there only when asked for.
 * A row is therefore readable only during its callback. Values leave either as Value objects or
 * straight into a row store, and the two ways have to agree. Contradictions found in the stored
 * data end in the same damaged-table error.
 */
#include "data/jet/JetRowReader.h"

#include <string>
#include <utility>

#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetDataPage.h"
#include "data/jet/JetNumbers.h"
#include "data/jet/JetText.h"

namespace data::jet {

using values::JetType;
using values::RowView;
using values::Value;

namespace {
constexpr unsigned kPointerSize = 4;
}  // namespace

// The page buffers are sized from format_, which must stay declared before them. The decoder keeps
// a reference to the table's layout, so the table has to outlive the reader.
JetRowReader::JetRowReader(const JetPages& pages, JetTable& table)
    : pages_(pages),
      format_(pages.format()),
      table_(table),
      page_(format_.pageSize),
      moved_(format_.pageSize),
      decoder_(format_, table.layout),
      longValues_(pages) {}

void JetRowReader::damaged() const { throw errors::databaseDamaged(table_.table.name); }

// The decoder keeps pointers into the same bytes as row_, so the buffer holding the row must not
// be overwritten while the row is current.
void JetRowReader::decode(const unsigned char* row, unsigned length) {
    if (!decoder_.check(row, length)) damaged();
    row_ = row;
}

void JetRowReader::followPointer(const unsigned char* pointer, unsigned length) {
    // A pointer is the moved row's number in its first byte and its page in the next three.
    if (length < kPointerSize) damaged();
    // The bytes 03 2A 00 00 read as 0x2A03: page 42, slot 3.
    const std::uint32_t link = readU32(pointer);
    const std::uint32_t page = link >> 8;
    const int slot = static_cast<int>(link & 0xff);
    // Pointers in a row that lead to the same page share one read of it.
    if (page != movedPage_) {
        // A failed read may already have overwritten part of moved_, so the buffer counts as empty
        // until the read succeeds.
        movedPage_ = 0;
        if (!pages_.readAside(page, moved_.data())) damaged();
        movedPage_ = page;
    }
    // The moved row lies on a page of this table, in a slot marked as a moved row's, and
    // only one pointer leads to it: no chains of pointers, no loops.
    RowSlot target;
    if (!linkedRow(format_, moved_.data(), table_.page, slot, kMovedFlag, target)) damaged();
    if (!movedRows_.insert(link).second) damaged();
    decode(moved_.data() + target.start, target.length);
}

// Returning false only passes over the slot, which then does not count towards the table's row
// total; a slot that cannot be placed on the page throws instead.
bool JetRowReader::load(int count, int slot) {
    RowSlot s;
    if (!rowSlot(format_, page_.data(), count, slot, s)) damaged();
    if (s.flags == kDeletedRow) return false;
    if (s.flags == kMovedFlag) return false;  // a moved row: read at the slot pointing to it
    if (s.flags == kPointerFlag)
        followPointer(page_.data() + s.start, s.length);
    else
        decode(page_.data() + s.start, s.length);
    return true;
}

void JetRowReader::run(const std::function<void(RowView&)>& onRow) {
    if (!table_.readable) damaged();
    // Links left from an earlier run would make each moved row look like one reached twice.
    movedRows_.clear();
    const std::uint64_t expected = table_.rowCount;
    std::uint64_t delivered = 0;
    for (const std::uint32_t page : table_.dataPages) {
        // This overwrites the buffer that rows of the previous page pointed into; row_ is null by
        // now, so nothing refers to them.
        if (!pages_.read(page, page_.data())) damaged();
        // A page the map marks may belong to the table's other structures (its indexes, its
        // long values); one holding another table's rows means the map is damaged.
        if (page_[0] != kDataPageType) continue;
        const std::uint32_t owner = dataPageOwner(format_, page_.data());
        // Tested before the comparison with the table's own page, which would take a long-value
        // page for damage.
        if (owner == kLongValueOwner) continue;
        if (owner != table_.page) damaged();
        const int count = rowSlotCount(format_, page_.data());
        if (count < 0) damaged();
        for (int slot = 0; slot < count; ++slot) {
            if (!load(count, slot)) continue;
            // Checked before the row is handed over, so the callback never gets more rows than the
            // table states.
            if (++delivered > expected) damaged();
            onRow(*this);
            // Reading a value after the callback now throws noCurrentRecord() instead of decoding
            // bytes from a reused buffer.
            row_ = nullptr;
        }
    }
    // A shortfall shows only here, after the callback has had all the rows found, so a caller must
    // be ready to discard them when this throws.
    if (delivered != expected) damaged();
}

Value JetRowReader::value(std::size_t column) {
    if (row_ == nullptr) throw errors::noCurrentRecord();
    if (column >= table_.table.columns.size()) throw errors::columnOutOfRange();
    const values::TableColumn& def = table_.table.columns[column];
    const JetField f = decoder_.field(column);
    // Comes before the NULL test because a clear mask bit means false for a BOOLEAN; such a column
    // is never NULL.
    if (def.type == JetType::Boolean) return Value::boolean(f.maskBit);
    if (!f.maskBit) return Value();
    const unsigned char* p = row_ + f.start;
    const std::size_t n = f.size;
    // The fixed-width cases do not look at n. The row check compared the field with the size in
    // the layout, so they rely on the layout giving each type its full width.
    switch (def.type) {
        case JetType::Boolean:
            break;
        case JetType::Byte:
            return Value::integer(p[0]);
        case JetType::Int:
            // The cast to the signed type of the same width restores the sign: FF FF reads as
            // 65535 and becomes -1.
            return Value::integer(static_cast<std::int16_t>(readU16(p)));
        case JetType::Long:
            return Value::integer(static_cast<std::int32_t>(readU32(p)));
        case JetType::Money:
            return Value::currency(static_cast<std::int64_t>(readU64(p)));
        case JetType::Float:
            return Value::real(static_cast<double>(readFloat(p)));
        case JetType::Double:
            return Value::real(readDouble(p));
        case JetType::DateTime:
            return Value::date(readDouble(p));
        case JetType::Binary:
            return Value::bytes(std::string(reinterpret_cast<const char*>(p), n));
        case JetType::Text: {
            std::string text;
            if (!decodeWellFormedJetText(p, n, text)) damaged();
            return Value::text(std::move(text));
        }
        case JetType::Guid:
            return Value::guid(std::string(reinterpret_cast<const char*>(p), 16));
        case JetType::Numeric:
            return Value::decimal(numericText(p, def.scale));
        // The row's own bytes are only what longValues_ starts from; the value itself arrives in
        // longBytes_, a buffer shared by all long columns and refilled by the next such read.
        case JetType::Ole:
            if (!longValues_.read(p, n, longBytes_)) damaged();
            return Value::bytes(longBytes_);
        case JetType::Memo: {
            if (!longValues_.read(p, n, longBytes_)) damaged();
            std::string text;
            if (!decodeWellFormedJetText(reinterpret_cast<const unsigned char*>(longBytes_.data()),
                                         longBytes_.size(), text))
                damaged();
            return Value::text(std::move(text));
        }
    }
    return Value();
}

// Answers Byte, Int and Long columns from the stored bytes without building a Value, setting n to
// 0 for NULL. Other types, a missing row and a column out of range are left to the base class.
RowView::IntegerRead JetRowReader::integerValue(std::size_t column, std::int64_t& n) {
    if (row_ != nullptr && column < table_.table.columns.size()) {
        const JetType type = table_.table.columns[column].type;
        if (type == JetType::Byte || type == JetType::Int || type == JetType::Long) {
            const JetField f = decoder_.field(column);
            n = 0;
            if (!f.maskBit) return IntegerRead::Null;
            const unsigned char* p = row_ + f.start;
            if (type == JetType::Byte)
                n = p[0];
            else if (type == JetType::Int)
                n = static_cast<std::int16_t>(readU16(p));
            else
                n = static_cast<std::int32_t>(readU32(p));
            return IntegerRead::Number;
        }
    }
    return RowView::integerValue(column, n);
}

void JetRowReader::appendValue(std::size_t column, values::RowStore& out) {
    appendField(column, out);
}

void JetRowReader::appendText(const unsigned char* stored, std::size_t size,
                              values::RowStore& out) {
    // Decoded straight into the store, with the same checks as value() makes.
    if (!out.appendBytesWith(Value::Kind::Text, jetTextBound(size), [&](char* to) {
            return decodeWellFormedJetTextInto(stored, size, to);
        }))
        damaged();
}

void JetRowReader::appendValues(const std::size_t* columns, std::size_t count,
                                values::RowStore& out) {
    // Values are added in the order of the list, and a column listed twice is added twice.
    for (std::size_t i = 0; i < count; ++i) appendField(columns[i], out);
}

// Follows value() case by case for the common types, without an intermediate Value. A change to
// how value() decodes one of them, or to the kind it yields, has to be made here too, or the same
// column would differ by the way it is read.
void JetRowReader::appendField(std::size_t column, values::RowStore& out) {
    // value() makes the same checks, and throws where they fail.
    if (row_ == nullptr || column >= table_.table.columns.size()) {
        out.append(value(column));
        return;
    }
    const JetType type = table_.table.columns[column].type;
    const JetField f = decoder_.field(column);
    // As in value(), the mask bit has to be taken as the BOOLEAN's value before it can be read as
    // a NULL mark.
    if (type == JetType::Boolean) {
        out.appendNumber(Value::Kind::Boolean, f.maskBit ? 1 : 0);
        return;
    }
    if (!f.maskBit) {
        out.appendNumber(Value::Kind::Null, 0);
        return;
    }
    const unsigned char* p = row_ + f.start;
    switch (type) {
        case JetType::Byte:
            out.appendNumber(Value::Kind::Integer, p[0]);
            return;
        case JetType::Int:
            out.appendNumber(Value::Kind::Integer, static_cast<std::int16_t>(readU16(p)));
            return;
        case JetType::Long:
            out.appendNumber(Value::Kind::Integer, static_cast<std::int32_t>(readU32(p)));
            return;
        case JetType::Money:
            out.appendNumber(Value::Kind::Currency, static_cast<std::int64_t>(readU64(p)));
            return;
        case JetType::Float:
            // A single is widened and stored under the same kind as a double, so the store does
            // not tell the two column types apart.
            out.appendReal(Value::Kind::Double, static_cast<double>(readFloat(p)));
            return;
        case JetType::Double:
            out.appendReal(Value::Kind::Double, readDouble(p));
            return;
        case JetType::DateTime:
            out.appendReal(Value::Kind::Date, readDouble(p));
            return;
        case JetType::Text:
            appendText(p, f.size, out);
            return;
        default:
            break;
    }
    // Binary, Guid, Numeric, Ole and Memo columns arrive here and take the longer way through a
    // Value, which also does their damage checks.
    out.append(value(column));
}

}  // namespace data::jet
