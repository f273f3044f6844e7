#pragma once
// The RC4 key stream that Jet 4.0 lays over page 0's header fields and over every page of a
// file with a page key.
#include <cstddef>

namespace data::jet {

// XORs `length` bytes at `data` with the key stream of the 4-byte `key` (in place).
void applyKeyStream(const unsigned char* key, unsigned char* data, std::size_t length);

}  // namespace data::jet
