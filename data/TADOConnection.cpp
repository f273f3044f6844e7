/*
 * Holds a connection string and, while open, the Jet database it names; whether `database_` is set
 * is the whole open state. A reference from tables() must not be used after close(), which drops
 * that database.
 */
#include "TADOConnection.h"

#include <exception>

#include "ConnectionString.h"
#include "DataError.h"
#include "WinePath.h"
#include "jet/JetDatabase.h"

namespace data {
namespace {

// The error to raise for a failed open: the reader's own text, unless it would reveal the
// password or the connection string.
DataError openFailure(const std::string& text, const ConnectionOptions& options,
                      const std::string& connectionString) {
    // Empty secrets are left out of the search, because find() matches an empty string in any text
    // and every message would then be replaced.
    const bool leaks =
        text.empty() ||
        (!options.password.empty() && text.find(options.password) != std::string::npos) ||
        (!connectionString.empty() && text.find(connectionString) != std::string::npos);
    return DataError(leaks ? "无法打开数据库" : text);
}

}  // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() = default;

void TADOConnection::setConnectionString(std::string connectionString) {
    connectionString_ = std::move(connectionString);
}

const std::string& TADOConnection::connectionString() const { return connectionString_; }

void TADOConnection::open() {
    // A second open does nothing, so a string set while open takes effect only after close().
    if (database_) return;
    const ConnectionOptions options = parseConnectionString(connectionString_);
    const std::string path = resolveWindowsPath(options.dataSource);
    try {
        database_ = openJetDatabase(path, options.password);
    } catch (const DataError& e) {
        throw openFailure(e.what(), options, connectionString_);
    } catch (const std::exception&) {
        // Other exceptions lose their text, since it was not written for this caller.
        throw DataError("无法打开数据库");
    }
}

void TADOConnection::close() { database_.reset(); }

bool TADOConnection::connected() const { return database_ != nullptr; }

TableSource& TADOConnection::tables() {
    if (!database_) throw DataError("数据库连接未打开");
    return *database_;
}

}  // namespace data
