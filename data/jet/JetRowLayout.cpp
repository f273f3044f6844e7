#include "data/jet/JetRowLayout.h"

#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {
constexpr std::size_t kColumnCountSize = 2;
}  // namespace

bool decodeRow(const unsigned char* row, std::size_t length, const RowLayout& layout,
               JetField* fields) {
    if (length < kColumnCountSize + 1) return false;
    const unsigned rowColumns = readU16(row);
    if (rowColumns == 0 || rowColumns > layout.maxColumns) return false;
    const std::size_t maskSize = (rowColumns + 7) / 8;
    if (length < kColumnCountSize + maskSize) return false;
    const unsigned char* mask = row + length - maskSize;
    // The mask's bits past the row's columns are clear: a count one short leaves one set.
    if (rowColumns % 8 != 0 && (mask[maskSize - 1] >> (rowColumns % 8)) != 0) return false;
    std::size_t fixedEnd = length - maskSize;
    unsigned varCount = 0;
    // Entry i of the offset table lies below entry i - 1; entry varCount ends the data.
    const unsigned char* entries = nullptr;
    if (layout.variableTable) {
        if (length < kColumnCountSize + maskSize + 2) return false;
        varCount = readU16(row + length - maskSize - 2);
        if (varCount > rowColumns) return false;
        const std::size_t tableBytes = 2 + 2 * (std::size_t(varCount) + 1);
        if (length < kColumnCountSize + maskSize + tableBytes) return false;
        const std::size_t tableStart = length - maskSize - tableBytes;
        entries = row + length - maskSize - 4;
        std::size_t previous = kColumnCountSize;
        for (unsigned i = 0; i <= varCount; ++i) {
            const std::size_t at = readU16(entries - 2 * i);
            if (at < previous || at > tableStart) return false;
            previous = at;
        }
        fixedEnd = readU16(entries);
    }
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const ColumnPlace& place = layout.columns[c];
        JetField& f = fields[c];
        f = JetField();
        if (place.number >= rowColumns) {
            // A column added after the row was written: the row holds no place for it.
            const bool placed = place.fixed
                                    ? layout.variableTable && place.size != 0 &&
                                          kColumnCountSize + place.offset + place.size <= fixedEnd
                                    : place.varNumber < varCount;
            if (placed) return false;
            continue;
        }
        f.null = (mask[place.number / 8] & (1u << (place.number % 8))) == 0;
        if (place.fixed && place.size != 0 &&
            kColumnCountSize + place.offset + place.size > fixedEnd)
            return false;  // a fixed column keeps its place even when NULL
        if (f.null) continue;
        if (place.fixed) {
            if (place.size == 0) continue;  // a BOOLEAN: the mask bit is the value
            const std::size_t start = kColumnCountSize + place.offset;
            f.start = static_cast<std::uint16_t>(start);
            f.size = static_cast<std::uint16_t>(place.size);
        } else {
            if (place.varNumber >= varCount) return false;
            const unsigned from = readU16(entries - 2 * place.varNumber);
            const unsigned to = readU16(entries - 2 * (place.varNumber + 1));
            if (place.size != 0 && to - from > place.size) return false;
            if (place.exact != 0 && to - from != place.exact) return false;
            f.start = static_cast<std::uint16_t>(from);
            f.size = static_cast<std::uint16_t>(to - from);
        }
    }
    return true;
}

}  // namespace data::jet
