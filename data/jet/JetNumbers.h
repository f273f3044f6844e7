#pragma once
// Fixed-size Jet values read from their little-endian stored bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace data::jet {

// The unsigned 16-bit little-endian integer at p.
inline std::uint16_t readU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The unsigned little-endian integer of `size` bytes, 1 or 2, at p: a count, length or offset
// whose width the format gives.
inline unsigned readU8OrU16(const unsigned char* p, std::size_t size) {
    return size == 1 ? p[0] : readU16(p);
}

// The unsigned 32-bit little-endian integer at p.
inline std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The unsigned 64-bit little-endian integer at p.
inline std::uint64_t readU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(readU32(p)) |
           (static_cast<std::uint64_t>(readU32(p + 4)) << 32);
}

// The little-endian IEEE single at p.
inline float readFloat(const unsigned char* p) {
    const std::uint32_t bits = readU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The little-endian IEEE double at p.
inline double readDouble(const unsigned char* p) {
    const std::uint64_t bits = readU64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The 17 stored bytes of a NUMERIC value (sign byte with bit 0x80 for negative, then four
// 32-bit little-endian words, most significant first) as decimal text with `scale` decimals.
std::string numericText(const unsigned char* seventeenBytes, int scale);

}  // namespace data::jet
