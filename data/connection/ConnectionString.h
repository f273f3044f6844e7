#pragma once
// Connection strings: `key=value` pairs by the OLE DB rules, and the options a Jet open uses.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data::connection {

// One `key=value` pair: the key trimmed and in lower case, the value unquoted.
struct ConnectionPair {
    std::string key;
    std::string value;
};

// The options of a connection string that opening a Jet 4.0 database uses.
struct ConnectionOptions {
    std::string provider;    // empty when the string names none (the component's own is Jet 4.0)
    std::string dataSource;  // the Windows path of the database file
    std::string mode;        // as given; the database is opened read-only whatever it asks
    std::string password;    // "Jet OLEDB:Database Password"
    std::string engineType;  // "Jet OLEDB:Engine Type", empty when not given
};

// Splits a connection string into its pairs in order; throws DataError on a malformed string
// (its text never holds any part of the string).
std::vector<ConnectionPair> splitConnectionString(std::string_view text);

// The options of a connection string, the last of a repeated key winning; throws DataError on
// a malformed string, a provider other than Jet 4.0, an engine type other than 5, an invalid
// mode or a missing data source.
ConnectionOptions parseConnectionString(std::string_view text);

// The value as it may stand after "key=": unchanged when plain, otherwise quoted so that it
// reads back exactly (a `;`, `"`, `'`, `=` or a leading or trailing space makes it quoted).
std::string quoteConnectionValue(std::string_view value);

}  // namespace data::connection
