/*
 * Joins the fixed Jet settings with the two values that vary, path and password, each passed
 * through quoteConnectionValue.
 */
#include "data/connection/BuiltInConnectionString.h"

#include "data/connection/ConnectionString.h"

namespace data::connection {

std::string buildConnectionString(std::string_view databasePassword) {
    return buildConnectionString(databasePassword, builtInDataSource);
}

std::string buildConnectionString(std::string_view databasePassword, std::string_view dataSource) {
    std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=";
    text += quoteConnectionValue(dataSource);
    static const char* const kAfterSource[] = {
        "Mode=Read",
        "Extended Properties=\"\"",
        "Jet OLEDB:System database=\"\"",
        "Jet OLEDB:Registry Path=\"\"",
    };
    for (const char* part : kAfterSource) {
        text += ';';
        text += part;
    }
    text += ";Jet OLEDB:Database Password=";
    // A password a;b goes in as "a;b" with its quotes, so its semicolon does not end the value and
    // start a new key.
    text += quoteConnectionValue(databasePassword);
    text += ";Jet OLEDB:Engine Type=5";
    return text;
}

}  // namespace data::connection
