#pragma once
// The connection to the race database: a connection string, open and close.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/connection/OpenFailure.h"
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

    // The open database's tables; throws DataError when the connection is closed.
    values::TableSource& tables();
    // The files of the open database (none while closed).
    std::vector<resultset::FileIdentity> files() const;

  private:
    std::string connectionString_;
    std::function<void(const OpenFailure&)> onOpenFailure_;
    std::unique_ptr<values::TableSource> database_;

    // Tells the handler, if any, why the open failed; a failing handler changes nothing.
    void report(const OpenFailure& failure) const;
};

}  // namespace data::connection
