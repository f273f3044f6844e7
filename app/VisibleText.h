#pragma once
// The one form in which every message shows a text it quotes (a file name, a path, an argument),
// in a box and on the standard error alike: control characters, which would break the one-line
// message or reach the terminal as commands, and bytes that are no UTF-8, appear as "\xNN",
// one per byte. Everything else stays as it is.
#include <string>
#include <string_view>

std::string visibleText(std::string_view text);

// Whether `text` is well-formed UTF-8 throughout (no overlong form, surrogate or code point
// beyond U+10FFFF).
bool isWellFormedUtf8(std::string_view text);
