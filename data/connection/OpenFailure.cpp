#include "data/connection/OpenFailure.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <optional>

#include "data/connection/ConnectionString.h"
#include "data/jet/JetHeader.h"

namespace data::connection {
namespace {

// True when the file itself is not there (or a folder on its way is not).
bool fileMissing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The cause found in the file's header: a password it stores that the options do not give,
// or else a file the reader refused.
OpenCause causeFromHeader(const std::string& path, const std::string& password) {
    try {
        jet::JetHeader header = jet::readJetHeader(path);
        jet::unmaskHeader(*header.format, header.page.data());
        const std::optional<std::string> stored =
            jet::storedPassword(*header.format, header.page.data());
        if (stored && *stored != password)
            return password.empty() ? OpenCause::PasswordMissing : OpenCause::PasswordWrong;
    } catch (const std::exception&) {
    }
    return OpenCause::FileRefused;
}

}  // namespace

OpenFailure refusedConnectionString(std::string detail) {
    OpenFailure failure;
    failure.cause = OpenCause::ConnectionString;
    failure.detail = std::move(detail);
    return failure;
}

OpenFailure diagnoseOpenFailure(const ConnectionOptions& options, const std::string& localPath,
                                std::string detail) {
    OpenFailure failure;
    failure.dataSource = options.dataSource;
    failure.viaWinePrefix = isDrivePath(options.dataSource);
    failure.localPath = localPath;
    failure.stop = whereLookupStops(localPath);
    failure.detail = std::move(detail);
    failure.cause = fileMissing(localPath) ? OpenCause::FileNotFound
                                           : causeFromHeader(localPath, options.password);
    return failure;
}

}  // namespace data::connection
