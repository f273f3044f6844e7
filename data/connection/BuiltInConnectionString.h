#pragma once
// The built-in connection string of the race database.
#include <string>
#include <string_view>

namespace data::connection {

// Where the race database is on the club's machine (a Windows path).
inline constexpr std::string_view builtInDataSource = "c:\\program files\\zelt\\data\\rova.mdb";

// The nine parts joined by ";", with the password quoted when it would otherwise change the
// string's meaning (a plain password is placed as it is).
std::string buildConnectionString(std::string_view databasePassword);

// The same string with `dataSource` in place of the built-in path, quoted by the same rules as
// the password, so that any path stays one value.
std::string buildConnectionString(std::string_view databasePassword, std::string_view dataSource);

}  // namespace data::connection
