#include "data/jet/JetDataPage.h"

#include "data/jet/JetHeader.h"
#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {
constexpr std::size_t kOwnerOffset = 4;
constexpr std::size_t kCountOffset = 12;
constexpr std::size_t kSlotTable = 14;
constexpr unsigned kOffsetMask = 0x1fff;
}  // namespace

std::uint32_t dataPageOwner(const unsigned char* page) {
    if (page[0] != kDataPageType) return 0;
    return readU32(page + kOwnerOffset);
}

int rowSlotCount(const unsigned char* page) {
    const std::size_t count = readU16(page + kCountOffset);
    if (kSlotTable + 2 * count > kPageSize) return -1;
    return static_cast<int>(count);
}

bool rowSlot(const unsigned char* page, int count, int index, RowSlot& out) {
    const unsigned word = readU16(page + kSlotTable + 2 * static_cast<std::size_t>(index));
    out.flags = word & kSlotFlags;
    out.start = 0;
    out.length = 0;
    if (out.flags == kSlotFlags) return true;
    // Rows fill the page from its end: a row ends where the row of the slot before starts.
    const unsigned start = word & kOffsetMask;
    const unsigned end =
        index == 0
            ? unsigned(kPageSize)
            : readU16(page + kSlotTable + 2 * static_cast<std::size_t>(index - 1)) & kOffsetMask;
    const std::size_t rowArea = kSlotTable + 2 * static_cast<std::size_t>(count);
    if (start < rowArea || start >= end || end > kPageSize) return false;
    out.start = start;
    out.length = end - start;
    return true;
}

bool linkedRow(const unsigned char* page, std::uint32_t owner, int index, unsigned flags,
               RowSlot& out) {
    if (dataPageOwner(page) != owner) return false;
    const int count = rowSlotCount(page);
    if (index >= count) return false;
    return rowSlot(page, count, index, out) && out.flags == flags;
}

}  // namespace data::jet
