#pragma once
// Opening the race database as the window does at start-up, for the window and the command line.
#include <optional>
#include <ostream>
#include <string>

#include "app/Settings.h"
#include "data/connection/TADOConnection.h"

// The database file chosen on the command line (a local path), or none for the built-in place.
const std::optional<std::string>& chosenDatabaseFile();
void setChosenDatabaseFile(std::optional<std::string> localPath);

// What an open used, and why it failed when it did.
struct OpenAttempt {
    PasswordSetting setting;  // the password in force and what the settings file gave
    std::optional<data::connection::OpenFailure> failure;
};

// Sets the connection string (the password from the keyring, else the settings file; Data
// Source `databaseFile` when given, else the stored DatabaseFile, else the built-in path) and
// opens the connection. Every failed open of `connection` from now on, this one and any later
// one on demand, writes one line saying why to `diagnostics`; when this open succeeds, an
// ignored settings file is said there instead. Throws what the open throws, after filling
// `attempt` when one is given.
void openRaceDatabase(data::connection::TADOConnection& connection,
                      const std::optional<std::string>& databaseFile, std::ostream& diagnostics,
                      OpenAttempt* attempt = nullptr);
// The same with the stored password already read (readStoredPassword()).
void openRaceDatabase(data::connection::TADOConnection& connection,
                      const std::optional<std::string>& databaseFile,
                      const PasswordSetting& setting, std::ostream& diagnostics,
                      OpenAttempt* attempt = nullptr);

// The connection string that openRaceDatabase sets for `setting` and `databaseFile`.
std::string raceConnectionString(const PasswordSetting& setting,
                                 const std::optional<std::string>& databaseFile);

// For a connection opened before its password was known
// (TADOConnection::openBeforePassword), at the place `setting` and `databaseFile` give: true
// when the password in force, `setting`'s, opens it; the connection is then as a successful
// openRaceDatabase with `setting` leaves it, and what that says is said. Otherwise false,
// nothing said and the connection closed: openRaceDatabase with `setting` then says why.
bool confirmRaceDatabase(data::connection::TADOConnection& connection,
                         const std::optional<std::string>& databaseFile,
                         const PasswordSetting& setting, std::ostream& diagnostics);
