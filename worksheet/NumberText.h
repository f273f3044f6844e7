#pragma once
// Numbers as the xlsx file holds them, for the formats that write them as text, and the number
// form of the C library held to a decimal point while libxlsxwriter writes.
#include <locale.h>

#include <string>

namespace worksheet {

// `value` with up to 16 significant digits in the shortest general form, as "%.16G" of the
// "C" locale gives it (the form libxlsxwriter stores), whatever LC_NUMERIC says.
std::string numberText(double value);

// For the length of one scope, this thread formats numbers as the "C" locale does (a point
// before the decimals), its other categories as before. libxlsxwriter formats numbers with the
// C library, so that a decimal comma of LC_NUMERIC would break the file.
class CNumericScope {
  public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

  private:
    locale_t own_ = nullptr;
    locale_t previous_ = nullptr;
};

}  // namespace worksheet
