#pragma once
// The error every failure of the data layer raises; its text is UTF-8 and meant for the user.
// The texts themselves are worded in ErrorCatalogue.h.
#include <stdexcept>
#include <string>

namespace data::errors {

class DataError : public std::runtime_error {
  public:
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace data::errors
