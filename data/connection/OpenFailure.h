#pragma once
// Why opening the race database failed, and where its file was looked for.
#include <string>

#include "data/connection/WinePath.h"

namespace data::connection {

struct ConnectionOptions;

enum class OpenCause {
    ConnectionString,  // the connection string was refused before any file was looked at
    FileNotFound,      // the lookup of the file stopped before reaching it
    FileRefused,       // not a Jet 4.0 file, unreadable or damaged; `detail` says which
    PasswordMissing,   // the database has a password and the string gives none
    PasswordWrong,     // the string gives a password other than the database's
};

struct OpenFailure {
    OpenCause cause = OpenCause::FileRefused;
    std::string dataSource;      // the Data Source as the string gives it (empty when unknown)
    bool viaWinePrefix = false;  // a drive path, looked up under the Wine prefix
    std::string localPath;       // the file's path on this machine
    PathStop stop;               // where the lookup of localPath stopped
    std::string detail;          // the error's own text; never holds the password
};

// The failure of a connection string that was refused; `detail` is the refusal's text.
OpenFailure refusedConnectionString(std::string detail);

// Looks at the file at `localPath` once more (reading only) to say why opening it with
// `options` failed with the error text `detail`.
OpenFailure diagnoseOpenFailure(const ConnectionOptions& options, const std::string& localPath,
                                std::string detail);

}  // namespace data::connection
