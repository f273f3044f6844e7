#pragma once
// A Jet data page (table rows or long-value rows): its owner and its row slots. Where they lie
// on the page is the format's; the page type, the long-value owner and the slot flags are the
// same in every version.
#include <cstdint>

#include "data/jet/JetFormat.h"

namespace data::jet {

constexpr unsigned char kDataPageType = 0x01;
// The owner field of a long-value page: "LVAL".
constexpr std::uint32_t kLongValueOwner = 0x4C41564Cu;
// Flags of a slot: a pointer to a moved row has kPointerFlag alone; the moved row, where its
// bytes lie, has kMovedFlag alone; a deleted row has both, kDeletedRow.
constexpr unsigned kPointerFlag = 0x4000;
constexpr unsigned kMovedFlag = 0x8000;
constexpr unsigned kDeletedRow = kPointerFlag | kMovedFlag;

// Where a row of a page lies and how its slot is marked.
struct RowSlot {
    unsigned flags = 0;
    unsigned start = 0;
    unsigned length = 0;
};

// The table page (or kLongValueOwner) the data page belongs to, or 0 for another page type.
std::uint32_t dataPageOwner(const JetFormat& format, const unsigned char* page);

// The number of row slots of a data page; -1 when its slot table does not fit the page.
int rowSlotCount(const JetFormat& format, const unsigned char* page);

// Slot `index` (below rowSlotCount) of the page; false when a row it marks live lies outside
// the page's row area. A deleted slot is returned with both flags and no bytes.
bool rowSlot(const JetFormat& format, const unsigned char* page, int count, int index,
             RowSlot& out);

// The row a pointer leads to: slot `index` of a page owned by `owner`, live and marked with
// exactly `flags`. False when the page belongs to another owner, has no such slot, or the slot
// is marked otherwise or lies outside the row area.
bool linkedRow(const JetFormat& format, const unsigned char* page, std::uint32_t owner, int index,
               unsigned flags, RowSlot& out);

}  // namespace data::jet
