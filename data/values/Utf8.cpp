#include "data/values/Utf8.h"

namespace data::values {

void appendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, writeUtf8(bytes, c));
}

}  // namespace data::values
