#pragma once
// Why opening the race database failed, and where its file was looked for.
#include <string>

#include "data/connection/WinePath.h"
#include "data/errors/DataError.h"

namespace data::connection {

struct ConnectionOptions;

struct OpenFailure {
    // The cause: the code of the error the open raised, as the open itself decided it
    // (errors::refusesConnectionString(code) when no file was looked at).
    errors::ErrorCode code = errors::ErrorCode::CannotOpenDatabase;
    std::string dataSource;      // the Data Source as the string gives it (empty when unknown)
    bool viaWinePrefix = false;  // a drive path, looked up under the Wine prefix
    std::string localPath;       // the file's path on this machine
    PathStop stop;               // where the lookup of localPath stopped
    std::string detail;          // the error's own text; never holds the password
};

// The failure of a connection string that the error `refusal` refused.
OpenFailure refusedConnectionString(const errors::DataError& refusal);

// The failure of opening the file at `localPath` with `options`, for the error `raised` that
// the open raised: its cause is that error's code. The path is walked (folders only) to say
// where its lookup stopped; the file itself is not read again.
OpenFailure openFailureOf(const errors::DataError& raised, const ConnectionOptions& options,
                          const std::string& localPath);

}  // namespace data::connection
