#include "data/jet/JetNumbers.h"

#include <algorithm>

namespace data::jet {

std::string numericText(const unsigned char* p, int scale) {
    std::uint32_t words[4];
    for (int i = 0; i < 4; ++i) words[i] = readU32(p + 1 + 4 * i);
    // Digits of the 128-bit magnitude, least significant first, by repeated division by 10.
    std::string digits;
    bool nonZero = true;
    while (nonZero) {
        std::uint64_t remainder = 0;
        nonZero = false;
        for (std::uint32_t& w : words) {
            const std::uint64_t current = (remainder << 32) | w;
            w = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
            if (w != 0) nonZero = true;
        }
        digits.push_back(static_cast<char>('0' + remainder));
    }
    scale = std::clamp(scale, 0, 255);
    const bool zero = digits == "0";
    while (digits.size() < static_cast<std::size_t>(scale) + 1) digits.push_back('0');
    std::string text;
    text.reserve(digits.size() + 2);
    if ((p[0] & 0x80) != 0 && !zero) text.push_back('-');
    for (std::size_t i = digits.size(); i-- > 0;) {
        text.push_back(digits[i]);
        if (i == static_cast<std::size_t>(scale) && scale > 0) text.push_back('.');
    }
    return text;
}

}  // namespace data::jet
