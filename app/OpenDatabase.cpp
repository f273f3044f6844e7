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

void openRaceDatabase(data::connection::TADOConnection& connection,
                      const std::optional<std::string>& databaseFile, std::ostream& diagnostics,
                      OpenAttempt* attempt) {
    const PasswordSetting setting = readStoredPassword();
    const std::optional<std::string> file = databaseFile ? databaseFile : setting.databaseFile;
    auto lastFailure = std::make_shared<std::optional<data::connection::OpenFailure>>();
    connection.setOpenFailureHandler(
        [&diagnostics, setting, lastFailure](const data::connection::OpenFailure& failure) {
            *lastFailure = failure;
            diagnostics << openFailureLine(failure, setting) << '\n';
            diagnostics.flush();
        });
    connection.setConnectionString(
        file ? data::connection::buildConnectionString(setting.password, *file)
             : data::connection::buildConnectionString(setting.password));
    if (attempt) attempt->setting = setting;
    try {
        connection.open();
    } catch (...) {
        if (attempt) attempt->failure = *lastFailure;
        throw;
    }
    sayIfIgnored(setting, diagnostics);
}
