#pragma once
// Opening a Jet 4.0 database file for reading.
#include <memory>
#include <optional>
#include <string>

#include "data/values/TableSource.h"

namespace data::jet {

// Opens the file read-only after checking its header and its password (a database without a
// password opens whatever password is given); throws DataError with a short Chinese text that
// never holds the password.
std::unique_ptr<values::TableSource> openJetDatabase(const std::string& path,
                                                     const std::string& password);

// The password a database file stores is a check, not a key: its pages are read without it.
// This is that check, kept from the file's page 0 for later.
class JetPasswordCheck {
  public:
    JetPasswordCheck() = default;
    explicit JetPasswordCheck(std::optional<std::string> stored);
    ~JetPasswordCheck();
    JetPasswordCheck(JetPasswordCheck&& other) noexcept;
    JetPasswordCheck& operator=(JetPasswordCheck&& other) noexcept;
    JetPasswordCheck(const JetPasswordCheck&) = delete;
    JetPasswordCheck& operator=(const JetPasswordCheck&) = delete;

    // Whether `password` opens the file, as openJetDatabase would let it.
    bool admits(const std::string& password) const;

  private:
    std::optional<std::string> stored_;  // none: the file has no password
    void wipe();
};

// A database whose header was checked and whose tables were read, its password not yet.
struct JetDatabaseBeforePassword {
    std::unique_ptr<values::TableSource> tables;
    JetPasswordCheck password;
};

// Opens the file as openJetDatabase does, every check of the file made in the same order, but
// without the password's: the caller must have `password.admits()` say yes to the password in
// force before anything read through `tables` is written or reported. Throws DataError as
// openJetDatabase does for a file it would refuse whatever the password.
JetDatabaseBeforePassword openJetDatabaseBeforePassword(const std::string& path);

}  // namespace data::jet
