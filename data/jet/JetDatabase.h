#pragma once
// Opening a Jet 4.0 database file for reading.
#include <memory>
#include <string>

#include "data/values/TableSource.h"

namespace data::jet {

// Opens the file read-only after checking its header and its password (a database without a
// password opens whatever password is given); throws DataError with a short Chinese text that
// never holds the password.
std::unique_ptr<values::TableSource> openJetDatabase(const std::string& path,
                                                     const std::string& password);

}  // namespace data::jet
