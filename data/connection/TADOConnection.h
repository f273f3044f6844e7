#pragma once
// The connection to the race database: a connection string, open and close.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/connection/OpenFailure.h"
#include "data/jet/JetDatabase.h"
#include "data/values/TableSource.h"

namespace data::connection {

class TADOConnection {
  public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    // Stores the string for the next open.
    void setConnectionString(std::string connectionString);
    const std::string& connectionString() const;
    // There is never a login dialog: user name and password come only from the connection
    // string, whatever is set here.
    void setLoginPrompt(bool /*prompt*/) {}

    // Called with the reason each time an open fails, before the error is raised; none by
    // default.
    void setOpenFailureHandler(std::function<void(const OpenFailure&)> handler);

    // Connects with the stored string; throws DataError (its text never holds the password).
    void open();
    // Disconnects; harmless when already closed.
    void close();
    bool connected() const;

    // The password is a check, not a key: the database's pages are read without it. These two
    // let a query run while the password in force is still being looked up.
    // Opens the database that `connectionString` names as open() would, but leaves its
    // password unchecked and tells the failure handler nothing; true when it opened. Its
    // tables can then be read, but its files are refused (throws DataError) until
    // confirmPassword() has said yes, so that no output is made beside them.
    bool openBeforePassword(const std::string& connectionString);
    // For a connection opened before its password: true when open() would take
    // `connectionString`, it names the same file and its password opens it; the connection is
    // then as open() with that string would have left it. Otherwise false, the connection
    // closed and its string unchanged; open() then says why, as it always does.
    bool confirmPassword(const std::string& connectionString);
    // Whether the connection is open and its password still unchecked.
    bool awaitingPassword() const { return awaitingPassword_; }

    // The open database's tables; throws DataError when the connection is closed.
    values::TableSource& tables();
    // The files of the open database (none while closed); throws DataError while the password
    // is unchecked.
    std::vector<resultset::FileIdentity> files() const;

  private:
    std::string connectionString_;
    std::function<void(const OpenFailure&)> onOpenFailure_;
    std::unique_ptr<values::TableSource> database_;
    // For a database opened before its password: its check and where it was opened.
    bool awaitingPassword_ = false;
    jet::JetPasswordCheck pendingCheck_;
    std::string pendingPath_;  // the local path it was opened at

    // Tells the handler, if any, why the open failed; a failing handler changes nothing.
    void report(const OpenFailure& failure) const;
};

}  // namespace data::connection
