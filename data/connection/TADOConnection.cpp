#include "data/connection/TADOConnection.h"

#include <exception>
#include <new>
#include <utility>

#include "data/connection/ConnectionString.h"
#include "data/connection/WinePath.h"
#include "data/errors/ErrorCatalogue.h"
#include "data/jet/JetDatabase.h"

namespace data::connection {

using errors::DataError;
using jet::openJetDatabase;
using values::TableSource;
namespace {

// True when `text` holds `part` (an empty part is held nowhere).
bool holds(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

// The error to raise for a failed open: the reader's own, unless its text would reveal the
// password or the connection string; then a plain one of two texts without a common character,
// so that one of them never holds the password.
DataError openFailure(const DataError& raised, const ConnectionOptions& options,
                      const std::string& connectionString) {
    const std::string text = raised.what();
    if (!text.empty() && !holds(text, options.password) && !holds(text, connectionString))
        return raised;
    DataError plain = errors::cannotOpenDatabase();
    return holds(plain.what(), options.password) ? errors::connectionFailed() : plain;
}

}  // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() = default;

void TADOConnection::setConnectionString(std::string connectionString) {
    connectionString_ = std::move(connectionString);
}

const std::string& TADOConnection::connectionString() const { return connectionString_; }

void TADOConnection::setOpenFailureHandler(std::function<void(const OpenFailure&)> handler) {
    onOpenFailure_ = std::move(handler);
}

void TADOConnection::report(const OpenFailure& failure) const {
    if (!onOpenFailure_) return;
    try {
        onOpenFailure_(failure);
    } catch (...) {
    }
}

void TADOConnection::open() {
    if (database_ && !awaitingPassword_) return;
    close();
    ConnectionOptions options;
    try {
        options = parseConnectionString(connectionString_);
    } catch (const DataError& e) {
        report(refusedConnectionString(e));
        throw;
    }
    const std::string path = resolveWindowsPath(options.dataSource);
    try {
        database_ = openJetDatabase(path, options.password);
    } catch (const DataError& e) {
        // The error raised keeps to texts that do not hold the password. The diagnostics get
        // the open's own cause whenever its text is the fixed one of its code (no arguments):
        // such a text is the same whatever the password, so it tells nothing of it, and
        // replacing it only where the password occurs in it would.
        const DataError failure = openFailure(e, options, connectionString_);
        report(openFailureOf(e.arguments().empty() ? e : failure, options, path));
        throw failure;
    } catch (const std::bad_alloc&) {
        throw;  // out of memory says so itself, whatever it met
    } catch (const std::exception&) {
        const DataError failure = errors::cannotOpenDatabase();
        report(openFailureOf(failure, options, path));
        throw failure;
    }
}

bool TADOConnection::openBeforePassword(const std::string& connectionString) {
    close();
    try {
        const ConnectionOptions options = parseConnectionString(connectionString);
        const std::string path = resolveWindowsPath(options.dataSource);
        jet::JetDatabaseBeforePassword opened = jet::openJetDatabaseBeforePassword(path);
        database_ = std::move(opened.tables);
        pendingCheck_ = std::move(opened.password);
        pendingPath_ = path;
        awaitingPassword_ = true;
        return true;
    } catch (...) {
        close();
        return false;
    }
}

bool TADOConnection::confirmPassword(const std::string& connectionString) {
    if (!awaitingPassword_) return false;
    bool confirmed = false;
    try {
        const ConnectionOptions options = parseConnectionString(connectionString);
        confirmed = resolveWindowsPath(options.dataSource) == pendingPath_ &&
                    pendingCheck_.admits(options.password);
    } catch (...) {
        confirmed = false;
    }
    if (!confirmed) {
        close();
        return false;
    }
    connectionString_ = connectionString;
    awaitingPassword_ = false;
    pendingCheck_ = jet::JetPasswordCheck();
    pendingPath_.clear();
    return true;
}

void TADOConnection::close() {
    database_.reset();
    awaitingPassword_ = false;
    pendingCheck_ = jet::JetPasswordCheck();
    pendingPath_.clear();
}

bool TADOConnection::connected() const { return database_ != nullptr; }

std::vector<resultset::FileIdentity> TADOConnection::files() const {
    // Nothing is made beside a database whose password is unchecked.
    if (awaitingPassword_) throw errors::connectionClosed();
    return database_ ? database_->files() : std::vector<resultset::FileIdentity>{};
}

TableSource& TADOConnection::tables() {
    if (!database_) throw errors::connectionClosed();
    return *database_;
}

}  // namespace data::connection
