/*
 * Gathers what an error and the connection options tell about a failed open into one record for
 * the failure handler.
 */
#include "data/connection/OpenFailure.h"

#include "data/connection/ConnectionString.h"

namespace data::connection {

OpenFailure refusedConnectionString(const errors::DataError& refusal) {
    // No file was looked up, so the data source and paths stay empty and `stop` keeps its
    // defaults.
    OpenFailure failure;
    failure.code = refusal.code();
    failure.detail = refusal.what();
    return failure;
}

OpenFailure openFailureOf(const errors::DataError& raised, const ConnectionOptions& options,
                          const std::string& localPath) {
    OpenFailure failure;
    failure.code = raised.code();
    failure.detail = raised.what();
    failure.dataSource = options.dataSource;
    failure.viaWinePrefix = isDrivePath(options.dataSource);
    failure.localPath = localPath;
    failure.stop = whereLookupStops(localPath);
    return failure;
}

}  // namespace data::connection
