/*
 * Words the error's text while the base class is built, before the arguments are moved into their
 * member.
 */
#include "data/errors/DataError.h"

#include "data/errors/ErrorCatalogue.h"

namespace data::errors {

DataError::DataError(ErrorCode code, std::vector<std::string> arguments)
    : std::runtime_error(errorText(code, arguments)),
      code_(code),
      arguments_(std::move(arguments)) {}

}  // namespace data::errors
