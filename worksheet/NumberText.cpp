/*
 * Formats doubles independently of the locale, and switches the calling thread's number format for
 * one scope.
 */
#include "worksheet/NumberText.h"

#include <cctype>
#include <charconv>

namespace worksheet {

std::string numberText(double value) {
    char text[40];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    // to_chars writes no terminating null, so result.ptr marks the end.
    std::string out(text, result.ptr);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

CNumericScope::CNumericScope() {
    const locale_t current = ::duplocale(::uselocale(nullptr));
    if (current == nullptr) return;
    own_ = ::newlocale(LC_NUMERIC_MASK, "C", current);
    // newlocale takes over current only on success; on failure the copy must be freed here.
    if (own_ == nullptr) {
        ::freelocale(current);
        return;
    }
    previous_ = ::uselocale(own_);
}

CNumericScope::~CNumericScope() {
    if (own_ == nullptr) return;
    ::uselocale(previous_);
    ::freelocale(own_);
}

}  // namespace worksheet
