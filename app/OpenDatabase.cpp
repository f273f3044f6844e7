/*
 * Turns a password setting and an optional file into a connection string, installs a handler that
 * reports failed opens, then opens the connection or confirms one already open. Both routes, when
 * they succeed, leave that handler in place and mention an ignored settings file. The file chosen
 * on the command line is only kept here: the open functions don't consult it, so a caller must
 * pass it to them.
 */
#include "app/OpenDatabase.h"

#include <memory>

#include "app/OpenFailureLine.h"
#include "app/PasswordStore.h"
#include "data/connection/BuiltInConnectionString.h"

namespace {

std::optional<std::string>& chosenFile() {
    static std::optional<std::string> file;
    return file;
}

}  // namespace

const std::optional<std::string>& chosenDatabaseFile() { return chosenFile(); }

void setChosenDatabaseFile(std::optional<std::string> localPath) {
    chosenFile() = std::move(localPath);
}

namespace {

// Every failed open of `connection` from now on writes one line saying why to `diagnostics`;
// the last one is kept in `lastFailure`.
void sayFailedOpens(data::connection::TADOConnection& connection, const PasswordSetting& setting,
                    std::ostream& diagnostics,
                    std::shared_ptr<std::optional<data::connection::OpenFailure>> lastFailure) {
    // The handler outlives this call, so it holds its own copy of `setting` and a share of
    // `lastFailure`. `diagnostics` is held by reference: the stream must last as long as the
    // handler may run.
    connection.setOpenFailureHandler(
        [&diagnostics, setting, lastFailure](const data::connection::OpenFailure& failure) {
            *lastFailure = failure;
            diagnostics << openFailureLine(failure, setting) << '\n';
            diagnostics.flush();
        });
}

}  // namespace

std::string raceConnectionString(const PasswordSetting& setting,
                                 const std::optional<std::string>& databaseFile) {
    // A given file wins over the stored one: "/a" given with "/b" stored yields "/a". With
    // neither, the overload without a path is used.
    const std::optional<std::string> file = databaseFile ? databaseFile : setting.databaseFile;
    return file ? data::connection::buildConnectionString(setting.password, *file)
                : data::connection::buildConnectionString(setting.password);
}

void openRaceDatabase(data::connection::TADOConnection& connection,
                      const std::optional<std::string>& databaseFile, std::ostream& diagnostics,
                      OpenAttempt* attempt) {
    openRaceDatabase(connection, databaseFile, readStoredPassword(), diagnostics, attempt);
}

void openRaceDatabase(data::connection::TADOConnection& connection,
                      const std::optional<std::string>& databaseFile,
                      const PasswordSetting& setting, std::ostream& diagnostics,
                      OpenAttempt* attempt) {
    auto lastFailure = std::make_shared<std::optional<data::connection::OpenFailure>>();
    // Installed before open(), so that this open's own failure is already written and kept when
    // the catch block runs.
    sayFailedOpens(connection, setting, diagnostics, lastFailure);
    connection.setConnectionString(raceConnectionString(setting, databaseFile));
    if (attempt) attempt->setting = setting;
    try {
        connection.open();
    } catch (...) {
        // Stays empty when open() threw without calling the handler.
        if (attempt) attempt->failure = *lastFailure;
        throw;
    }
    sayIfIgnored(setting, diagnostics);
}

bool confirmRaceDatabase(data::connection::TADOConnection& connection,
                         const std::optional<std::string>& databaseFile,
                         const PasswordSetting& setting, std::ostream& diagnostics) {
    // The handler goes in only once the password is confirmed, so it reports nothing about a
    // refused one.
    if (!connection.confirmPassword(raceConnectionString(setting, databaseFile))) return false;
    sayFailedOpens(connection, setting, diagnostics,
                   std::make_shared<std::optional<data::connection::OpenFailure>>());
    sayIfIgnored(setting, diagnostics);
    return true;
}
