#include "data/connection/BuiltInConnectionString.h"

#include "data/connection/ConnectionString.h"

namespace data::connection {

std::string buildConnectionString(std::string_view databasePassword) {
    static const char* const kBefore[] = {
        "Provider=Microsoft.Jet.OLEDB.4.0",
        "User ID=Admin",
        "Data Source=c:\\program files\\zelt\\data\\rova.mdb",
        "Mode=Read",
        "Extended Properties=\"\"",
        "Jet OLEDB:System database=\"\"",
        "Jet OLEDB:Registry Path=\"\"",
    };
    std::string text;
    for (const char* part : kBefore) {
        text += part;
        text += ';';
    }
    text += "Jet OLEDB:Database Password=";
    text += quoteConnectionValue(databasePassword);
    text += ";Jet OLEDB:Engine Type=5";
    return text;
}

}  // namespace data::connection
