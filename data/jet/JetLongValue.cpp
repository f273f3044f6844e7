#include "data/jet/JetLongValue.h"

#include <unordered_set>

#include "data/jet/JetDataPage.h"
#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {
// The field's header, the same in every version: kind and length, then a pointer.
constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kInline = 0x80;
constexpr std::uint32_t kOneRow = 0x40;
constexpr std::uint32_t kChain = 0x00;
constexpr std::size_t kLinkSize = 4;
}  // namespace

JetLongValues::JetLongValues(const JetPages& pages) : pages_(pages), page_(pages.pageSize()) {}

bool JetLongValues::row(std::uint32_t pointer, const unsigned char*& bytes, std::size_t& length) {
    const std::uint32_t page = pointer >> 8;
    const int slot = static_cast<int>(pointer & 0xff);
    if (page != loaded_) {
        loaded_ = 0;
        if (!pages_.readAside(page, page_.data())) return false;
        loaded_ = page;
    }
    RowSlot s;
    if (!linkedRow(pages_.format(), page_.data(), kLongValueOwner, slot, 0, s)) return false;
    bytes = page_.data() + s.start;
    length = s.length;
    return true;
}

bool JetLongValues::read(const unsigned char* field, std::size_t size, std::string& out) {
    out.clear();
    if (size == 0) return true;  // a zero-length value stored without a header
    if (size < kHeaderSize) return false;
    const std::uint32_t word = readU32(field);
    const std::uint32_t kind = word >> 24;
    const std::size_t declared = word & 0x00ffffffu;
    if (kind == kInline) {
        if (declared != size - kHeaderSize) return false;
        out.assign(reinterpret_cast<const char*>(field + kHeaderSize), declared);
        return true;
    }
    // A value on long-value pages has a header and nothing else, and at least one byte.
    if (size != kHeaderSize || declared == 0) return false;
    std::uint32_t pointer = readU32(field + 4);
    const unsigned char* bytes = nullptr;
    std::size_t length = 0;
    if (kind == kOneRow) {
        if (!row(pointer, bytes, length) || length != declared) return false;
        out.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    if (kind != kChain) return false;
    out.reserve(declared);
    std::unordered_set<std::uint32_t> seen;
    while (pointer != 0) {
        if (!seen.insert(pointer).second) return false;  // the chain loops
        if (!row(pointer, bytes, length) || length < kLinkSize) return false;
        if (length - kLinkSize > declared - out.size()) return false;
        pointer = readU32(bytes);
        out.append(reinterpret_cast<const char*>(bytes + kLinkSize), length - kLinkSize);
    }
    return out.size() == declared;
}

}  // namespace data::jet
