#pragma once
// MEMO and OLE values: a 12-byte header in the row, the bytes inline after it or on
// long-value pages (one row, or a chain of rows each naming the next).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/jet/JetPages.h"

namespace data::jet {

class JetLongValues {
  public:
    explicit JetLongValues(const JetPages& pages);

    // The stored bytes of the value whose field (header and any inline bytes) is the `size`
    // bytes at `field`; false when the header or the rows it leads to are damaged: an inline
    // length other than the field's, a pointer that leads anywhere but to a live row of a
    // long-value page of this file, a chain that loops or ends before or after the declared
    // length.
    bool read(const unsigned char* field, std::size_t size, std::string& out);

  private:
    // The row a long-value pointer (row number in the low byte, page above) leads to.
    bool row(std::uint32_t pointer, const unsigned char*& bytes, std::size_t& length);

    const JetPages& pages_;
    std::vector<unsigned char> page_;
    std::uint32_t loaded_ = 0;  // the page in page_, 0 for none
};

}  // namespace data::jet
