#pragma once
// The texts of the catalogue (app/AppTexts.h) as the window's toolkit takes them.
#include <string_view>

#include <QString>

#include "app/AppTexts.h"

namespace texts {

// A text of this catalogue for the toolkit.
inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace texts
