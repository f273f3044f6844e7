#pragma once
// The error every failure of the data layer raises: its code, the arguments its text names (a
// table, a field, a token) and that text, UTF-8 and meant for the user, which the catalogue
// words from the code and the arguments (ErrorCatalogue.h).
#include <stdexcept>
#include <string>
#include <vector>

#include "data/errors/ErrorCode.h"

namespace data::errors {

class DataError : public std::runtime_error {
  public:
    explicit DataError(ErrorCode code, std::vector<std::string> arguments = {});

    ErrorCode code() const { return code_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

  private:
    ErrorCode code_;
    std::vector<std::string> arguments_;
};

}  // namespace data::errors
