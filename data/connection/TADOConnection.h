#pragma once
// The connection to the race database: a connection string, open and close.
#include <memory>
#include <string>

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

    // Connects with the stored string; throws DataError (its text never holds the password).
    void open();
    // Disconnects; harmless when already closed.
    void close();
    bool connected() const;

    // The open database's tables; throws DataError when the connection is closed.
    values::TableSource& tables();

  private:
    std::string connectionString_;
    std::unique_ptr<values::TableSource> database_;
};

}  // namespace data::connection
