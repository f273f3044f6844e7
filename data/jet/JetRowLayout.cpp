#include "data/jet/JetRowLayout.h"

#include <algorithm>

#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {

// The unsigned little-endian integer of `Size` bytes at p.
template <std::size_t Size>
unsigned readField(const unsigned char* p) {
    static_assert(Size == 1 || Size == 2, "a row's counts and offsets have 1 or 2 bytes");
    if constexpr (Size == 1)
        return p[0];
    else
        return readU16(p);
}

// Where the fixed columns among a row's first `rowColumns` end.
std::size_t fixedAreaEnd(const RowLayout& layout, unsigned rowColumns, std::size_t countSize) {
    std::size_t end = countSize;
    for (const ColumnPlace& place : layout.columns)
        if (place.fixed && place.number < rowColumns)
            end = std::max(end, countSize + place.offset + place.size);
    return end;
}

// Where the fixed columns among a row's first `rowColumns` end, from the one worked out last
// when the count is the same.
struct FixedEndCache {
    unsigned& endFor;
    std::size_t& fixedEnd;

    std::size_t get(const RowLayout& layout, unsigned rowColumns, std::size_t countSize) {
        if (endFor != rowColumns) {
            fixedEnd = fixedAreaEnd(layout, rowColumns, countSize);
            endFor = rowColumns;
        }
        return fixedEnd;
    }
};

// What the checks of a row leave for placing its fields later.
struct CheckedRow {
    const unsigned char* mask = nullptr;
    const unsigned char* entries = nullptr;
    unsigned rowColumns = 0;
};

// What a layout's rows are checked with besides the layout: its variable columns, and the
// highest column number it has.
struct LayoutSummary {
    const std::vector<VariableCheck>& variable;
    unsigned highestNumber;
};

// decodeRow for rows whose counts have `countSize` bytes and whose offsets `offsetSize`. With
// `fields` null the row is only checked, as a whole, and `checked` says where its fields lie.
template <std::size_t countSize, std::size_t offsetSize>
bool decodeRowWith(const unsigned char* row, std::size_t length, const RowLayout& layout,
                   JetField* fields, FixedEndCache area, const LayoutSummary& summary,
                   CheckedRow& checked) {
    if (length < countSize + 1) return false;
    const unsigned rowColumns = readField<countSize>(row);
    if (rowColumns == 0 || rowColumns > layout.maxColumns) return false;
    const std::size_t maskSize = (rowColumns + 7) / 8;
    if (length < countSize + maskSize) return false;
    const unsigned char* mask = row + length - maskSize;
    // The mask's bits past the row's columns are clear: a count one short leaves one set.
    if (rowColumns % 8 != 0 && (mask[maskSize - 1] >> (rowColumns % 8)) != 0) return false;
    std::size_t fixedEnd = length - maskSize;
    unsigned varCount = 0;
    // Entry i of the offset table lies below entry i - 1; entry varCount ends the data.
    const unsigned char* entries = nullptr;
    const std::size_t areaEnd = area.get(layout, rowColumns, countSize);
    if (layout.variableTable) {
        if (length < countSize + maskSize + countSize) return false;
        varCount = readField<countSize>(row + length - maskSize - countSize);
        if (varCount > rowColumns) return false;
        const std::size_t tableBytes = countSize + offsetSize * (std::size_t(varCount) + 1);
        if (length < countSize + maskSize + tableBytes) return false;
        const std::size_t tableStart = length - maskSize - tableBytes;
        entries = row + length - maskSize - countSize - offsetSize;
        std::size_t previous = countSize;
        for (unsigned i = 0; i <= varCount; ++i) {
            const std::size_t at = readField<offsetSize>(entries - offsetSize * i);
            if (at < previous || at > tableStart) return false;
            previous = at;
        }
        fixedEnd = readField<offsetSize>(entries);
        // Without deleted columns (whose bytes only the definition they left could size), the
        // variable data starts right after the fixed columns the row holds.
        if (layout.columns.size() == layout.maxColumns && fixedEnd != areaEnd) return false;
    }
    // When the fixed area holds every fixed column the row has, none of them needs its own
    // test below.
    const bool fixedInside = areaEnd <= fixedEnd;
    checked.mask = mask;
    checked.entries = entries;
    checked.rowColumns = rowColumns;
    if (fields == nullptr && fixedInside && rowColumns > summary.highestNumber) {
        // The row holds every column, and the fixed ones lie inside its fixed area: what is
        // left to check are the variable columns that hold a value.
        for (const VariableCheck& v : summary.variable) {
            if ((mask[v.maskByte] & v.maskBit) == 0) continue;
            if (v.varNumber >= varCount) return false;
            const unsigned char* entry = entries - offsetSize * v.varNumber;
            // The offset table rises (checked above), so `to` is not below `from`.
            const unsigned bytes =
                readField<offsetSize>(entry - offsetSize) - readField<offsetSize>(entry);
            if (bytes > v.most) return false;
            if (v.exact != 0 && bytes != v.exact) return false;
        }
        return true;
    }
    const std::size_t columns = layout.columns.size();
    for (std::size_t c = 0; c < columns; ++c) {
        const ColumnPlace& place = layout.columns[c];
        JetField f;
        if (place.number >= rowColumns) {
            // A column added after the row was written: the row holds no place for it.
            const bool placed = place.fixed ? layout.variableTable && place.size != 0 &&
                                                  countSize + place.offset + place.size <= fixedEnd
                                            : place.varNumber < varCount;
            if (placed) return false;
            if (fields != nullptr) fields[c] = f;
            continue;
        }
        f.maskBit = (mask[place.number / 8] & (1u << (place.number % 8))) != 0;
        if (place.fixed) {
            // A fixed column keeps its place even when NULL.
            if (!fixedInside && place.size != 0 && countSize + place.offset + place.size > fixedEnd)
                return false;
            if (f.maskBit && place.size != 0) {  // a BOOLEAN's value is its mask bit
                f.start = static_cast<std::uint16_t>(countSize + place.offset);
                f.size = static_cast<std::uint16_t>(place.size);
            }
        } else if (f.maskBit) {
            if (place.varNumber >= varCount) return false;
            const unsigned from = readField<offsetSize>(entries - offsetSize * place.varNumber);
            const unsigned to = readField<offsetSize>(entries - offsetSize * (place.varNumber + 1));
            if (place.size != 0 && to - from > place.size) return false;
            if (place.exact != 0 && to - from != place.exact) return false;
            f.start = static_cast<std::uint16_t>(from);
            f.size = static_cast<std::uint16_t>(to - from);
        }
        if (fields != nullptr) fields[c] = f;
    }
    return true;
}

// The loop compiled for each pair of widths, so that the scan reads a row's counts and offsets
// as if the widths were written in.
bool decodeWith(std::size_t countSize, std::size_t offsetSize, const unsigned char* row,
                std::size_t length, const RowLayout& layout, JetField* fields, FixedEndCache area,
                const LayoutSummary& summary, CheckedRow& checked) {
    if (countSize == 2 && offsetSize == 2)
        return decodeRowWith<2, 2>(row, length, layout, fields, area, summary, checked);
    if (countSize == 1 && offsetSize == 1)
        return decodeRowWith<1, 1>(row, length, layout, fields, area, summary, checked);
    return false;
}

}  // namespace

bool decodeRow(const JetFormat& format, const unsigned char* row, std::size_t length,
               const RowLayout& layout, JetField* fields) {
    return RowDecoder(format, layout).decode(row, length, fields);
}

RowDecoder::RowDecoder(const JetFormat& format, const RowLayout& layout)
    : layout_(layout), countSize_(format.row.countSize), offsetSize_(format.row.offsetSize) {
    for (unsigned c = 0; c < layout.columns.size(); ++c) {
        const ColumnPlace& place = layout.columns[c];
        if (!place.fixed) {
            VariableCheck v;
            v.maskByte = place.number / 8;
            v.maskBit = 1u << (place.number % 8);
            v.varNumber = place.varNumber;
            v.most = place.size != 0 ? place.size : ~0u;
            v.exact = place.exact;
            variable_.push_back(v);
        }
        highestNumber_ = std::max(highestNumber_, place.number);
    }
}

bool RowDecoder::decode(const unsigned char* row, std::size_t length, JetField* fields) {
    CheckedRow checked;
    return decodeWith(countSize_, offsetSize_, row, length, layout_, fields,
                      FixedEndCache{endFor_, fixedEnd_}, LayoutSummary{variable_, highestNumber_},
                      checked);
}

bool RowDecoder::check(const unsigned char* row, std::size_t length) {
    CheckedRow checked;
    rowColumns_ = 0;
    if (!decodeWith(countSize_, offsetSize_, row, length, layout_, nullptr,
                    FixedEndCache{endFor_, fixedEnd_}, LayoutSummary{variable_, highestNumber_},
                    checked))
        return false;
    mask_ = checked.mask;
    entries_ = checked.entries;
    rowColumns_ = checked.rowColumns;
    return true;
}

}  // namespace data::jet
