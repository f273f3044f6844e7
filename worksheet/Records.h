#pragma once
// The byte images of the five worksheet records: BOF, LABEL, RK, NUMBER and EOF, little-endian.
// Made in place, inline, since every cell of an export makes one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace worksheet::records {

using Byte = unsigned char;

// The longest text a LABEL record can hold: its length word counts the text plus 8 bytes.
constexpr std::size_t kMaxLabelText = 65527;
// The integers an RK value holds exactly.
constexpr std::int32_t kMinRk = -536870912;
constexpr std::int32_t kMaxRk = 536870911;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kEof = 0x000A;

// Stores a 16-bit word at `at`, low byte first.
inline void put16(Byte* at, std::uint16_t word) {
    at[0] = static_cast<Byte>(word & 0xFF);
    at[1] = static_cast<Byte>(word >> 8);
}

// Stores a 32-bit word at `at`, low byte first.
inline void put32(Byte* at, std::uint32_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(at, &word, sizeof word);
#else
    for (int i = 0; i < 4; ++i) at[i] = static_cast<Byte>(word >> (8 * i));
#endif
}

// Stores a 64-bit word at `at`, low byte first (one store where the machine is little-endian).
inline void put64(Byte* at, std::uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(at, &word, sizeof word);
#else
    for (int i = 0; i < 8; ++i) at[i] = static_cast<Byte>(word >> (8 * i));
#endif
}

// A cell head: type, length, row, column, format index 0 (the first 10 bytes of every cell),
// the first four words made as one.
template <std::size_t N>
std::array<Byte, N> cellHead(std::uint16_t type, std::uint16_t length, std::uint16_t row,
                             std::uint16_t column) {
    std::array<Byte, N> head;
    put64(&head[0], std::uint64_t{type} | std::uint64_t{length} << 16 | std::uint64_t{row} << 32 |
                        std::uint64_t{column} << 48);
    for (std::size_t i = 8; i < N; ++i) head[i] = 0;
    return head;
}

// The whole BOF record of a worksheet substream (12 bytes).
inline std::array<Byte, 12> bof() {
    std::array<Byte, 12> record{};
    put16(&record[0], kBof);
    put16(&record[2], 8);
    put16(&record[4], 0x0000);  // version
    put16(&record[6], 0x0010);  // worksheet substream
    return record;
}

// The whole EOF record (4 bytes).
inline std::array<Byte, 4> eof() {
    std::array<Byte, 4> record{};
    put16(&record[0], kEof);
    return record;
}

// The head of a LABEL record at (row, column) for a text of `textBytes` bytes (12 bytes).
inline std::array<Byte, 12> labelHead(std::uint16_t row, std::uint16_t column,
                                      std::uint16_t textBytes) {
    auto head = cellHead<12>(kLabel, static_cast<std::uint16_t>(textBytes + 8), row, column);
    put16(&head[10], textBytes);
    return head;
}

// The head of an RK record at (row, column) (10 bytes).
inline std::array<Byte, 10> rkHead(std::uint16_t row, std::uint16_t column) {
    return cellHead<10>(kRk, 10, row, column);
}

// The head of a NUMBER record at (row, column) (10 bytes).
inline std::array<Byte, 10> numberHead(std::uint16_t row, std::uint16_t column) {
    return cellHead<10>(kNumber, 14, row, column);
}

// The 4-byte RK payload of an integer: (value << 2) | 2, taken to 32 bits.
inline std::array<Byte, 4> rkValue(std::int32_t value) {
    std::array<Byte, 4> payload;
    put32(payload.data(), (static_cast<std::uint32_t>(value) << 2) | 2u);
    return payload;
}

// The 8-byte NUMBER payload: the IEEE-754 double, least significant byte first.
inline std::array<Byte, 8> doubleValue(double value) {
    static_assert(sizeof(double) == 8, "an IEEE-754 double has 8 bytes");
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);  // the bit pattern; the byte order follows below
    std::array<Byte, 8> payload;
    put64(payload.data(), bits);
    return payload;
}

// Whether an integer is held exactly by the RK form.
constexpr bool fitsRk(std::int32_t value) { return value >= kMinRk && value <= kMaxRk; }

}  // namespace worksheet::records
