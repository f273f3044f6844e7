#pragma once
// The built-in connection string of the race database.
#include <string>
#include <string_view>

namespace data::connection {

// The nine parts joined by ";", with the password quoted when it would otherwise change the
// string's meaning (a plain password is placed as it is).
std::string buildConnectionString(std::string_view databasePassword);

}  // namespace data::connection
