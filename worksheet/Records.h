#pragma once
// The byte images of the five worksheet records: BOF, LABEL, RK, NUMBER and EOF, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>

namespace worksheet::records {

using Byte = unsigned char;

// The longest text a LABEL record can hold: its length word counts the text plus 8 bytes.
constexpr std::size_t kMaxLabelText = 65527;
// The integers an RK value holds exactly.
constexpr std::int32_t kMinRk = -536870912;
constexpr std::int32_t kMaxRk = 536870911;

// The whole BOF record of a worksheet substream (12 bytes).
std::array<Byte, 12> bof();
// The whole EOF record (4 bytes).
std::array<Byte, 4> eof();
// The head of a LABEL record at (row, column) for a text of `textBytes` bytes (12 bytes).
std::array<Byte, 12> labelHead(std::uint16_t row, std::uint16_t column, std::uint16_t textBytes);
// The head of an RK record at (row, column) (10 bytes).
std::array<Byte, 10> rkHead(std::uint16_t row, std::uint16_t column);
// The head of a NUMBER record at (row, column) (10 bytes).
std::array<Byte, 10> numberHead(std::uint16_t row, std::uint16_t column);
// The 4-byte RK payload of an integer: (value << 2) | 2, taken to 32 bits.
std::array<Byte, 4> rkValue(std::int32_t value);
// The 8-byte NUMBER payload: the IEEE-754 double, least significant byte first.
std::array<Byte, 8> doubleValue(double value);
// Whether an integer is held exactly by the RK form.
constexpr bool fitsRk(std::int32_t value) { return value >= kMinRk && value <= kMaxRk; }

}  // namespace worksheet::records
