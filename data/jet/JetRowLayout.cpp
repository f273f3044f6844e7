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

// decodeRow for rows whose counts have `countSize` bytes and whose offsets `offsetSize`.
// Where the fixed columns among a row's first `rowColumns` end.
std::size_t fixedAreaEnd(const RowLayout& layout, unsigned rowColumns, std::size_t countSize) {
    std::size_t end = countSize;
    for (const ColumnPlace& place : layout.columns)
        if (place.fixed && place.number < rowColumns)
            end = std::max(end, countSize + place.offset + place.size);
    return end;
}

template <std::size_t countSize, std::size_t offsetSize>
bool decodeRowWith(const unsigned char* row, std::size_t length, const RowLayout& layout,
                   JetField* fields) {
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
        if (layout.columns.size() == layout.maxColumns &&
            fixedEnd != fixedAreaEnd(layout, rowColumns, countSize))
            return false;
    }
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const ColumnPlace& place = layout.columns[c];
        JetField& f = fields[c];
        f = JetField();
        if (place.number >= rowColumns) {
            // A column added after the row was written: the row holds no place for it.
            const bool placed = place.fixed ? layout.variableTable && place.size != 0 &&
                                                  countSize + place.offset + place.size <= fixedEnd
                                            : place.varNumber < varCount;
            if (placed) return false;
            continue;
        }
        f.maskBit = (mask[place.number / 8] & (1u << (place.number % 8))) != 0;
        if (place.fixed && place.size != 0 && countSize + place.offset + place.size > fixedEnd)
            return false;  // a fixed column keeps its place even when NULL
        if (!f.maskBit) continue;
        if (place.fixed) {
            if (place.size == 0) continue;  // a BOOLEAN: the mask bit is the value
            const std::size_t start = countSize + place.offset;
            f.start = static_cast<std::uint16_t>(start);
            f.size = static_cast<std::uint16_t>(place.size);
        } else {
            if (place.varNumber >= varCount) return false;
            const unsigned from = readField<offsetSize>(entries - offsetSize * place.varNumber);
            const unsigned to = readField<offsetSize>(entries - offsetSize * (place.varNumber + 1));
            if (place.size != 0 && to - from > place.size) return false;
            if (place.exact != 0 && to - from != place.exact) return false;
            f.start = static_cast<std::uint16_t>(from);
            f.size = static_cast<std::uint16_t>(to - from);
        }
    }
    return true;
}

}  // namespace

bool decodeRow(const JetFormat& format, const unsigned char* row, std::size_t length,
               const RowLayout& layout, JetField* fields) {
    // The loop is compiled for each pair of widths, so that the scan reads a row's counts and
    // offsets as if the widths were written in.
    const JetFormat::Row& widths = format.row;
    if (widths.countSize == 2 && widths.offsetSize == 2)
        return decodeRowWith<2, 2>(row, length, layout, fields);
    if (widths.countSize == 1 && widths.offsetSize == 1)
        return decodeRowWith<1, 1>(row, length, layout, fields);
    return false;
}

}  // namespace data::jet
