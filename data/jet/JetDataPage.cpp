/*
 * Decodes the slot table of a data page held in memory, at the offsets the format gives. The slot
 * count is checked against the page first, since slots are then read without a further bounds
 * check; following a pointer runs owner, count and slot checks in that order.
 */
#include "data/jet/JetDataPage.h"

#include "data/jet/JetNumbers.h"

namespace data::jet {

std::uint32_t dataPageOwner(const JetFormat& format, const unsigned char* page) {
    if (page[0] != kDataPageType) return 0;
    return readU32(page + format.dataPage.ownerOffset);
}

int rowSlotCount(const JetFormat& format, const unsigned char* page) {
    const std::size_t count = readU16(page + format.dataPage.slotCountOffset);
    if (format.dataPage.slotTableOffset + 2 * count > format.pageSize) return -1;
    return static_cast<int>(count);
}

bool rowSlot(const JetFormat& format, const unsigned char* page, int count, int index,
             RowSlot& out) {
    const JetFormat::DataPage& layout = format.dataPage;
    const unsigned char* slots = page + layout.slotTableOffset;
    const unsigned word = readU16(slots + 2 * static_cast<std::size_t>(index));
    out.flags = word & (kPointerFlag | kMovedFlag);
    out.start = 0;
    out.length = 0;
    // True with zero length, so a deleted slot's offset is never checked.
    if (out.flags == kDeletedRow) return true;
    // Rows fill the page from its end: a row ends where the row of the slot before starts.
    const unsigned start = word & layout.rowOffsetMask;
    // With 4096-byte pages, starts 4000 and 3900 in slots 0 and 1 give lengths 96 and 100. The
    // mask drops the earlier slot's flags, so a deleted neighbour still bounds this row.
    const unsigned end = index == 0 ? unsigned(format.pageSize)
                                    : readU16(slots + 2 * static_cast<std::size_t>(index - 1)) &
                                          layout.rowOffsetMask;
    const std::size_t rowArea = layout.slotTableOffset + 2 * static_cast<std::size_t>(count);
    if (start < rowArea || start >= end || end > format.pageSize) return false;
    out.start = start;
    out.length = end - start;
    return true;
}

bool linkedRow(const JetFormat& format, const unsigned char* page, std::uint32_t owner, int index,
               unsigned flags, RowSlot& out) {
    if (dataPageOwner(format, page) != owner) return false;
    const int count = rowSlotCount(format, page);
    // A count of -1 fails here too, for an index from 0 up.
    if (index >= count) return false;
    return rowSlot(format, page, count, index, out) && out.flags == flags;
}

}  // namespace data::jet
