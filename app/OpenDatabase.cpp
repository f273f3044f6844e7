#include "app/OpenDatabase.h"

#include "app/OpenFailureLine.h"
#include "app/Settings.h"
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
                      const std::optional<std::string>& databaseFile, std::ostream& diagnostics) {
    const PasswordSetting setting = readPasswordSetting();
    connection.setOpenFailureHandler(
        [&diagnostics, setting](const data::connection::OpenFailure& failure) {
            diagnostics << openFailureLine(failure, setting) << '\n';
            diagnostics.flush();
        });
    connection.setConnectionString(
        databaseFile ? data::connection::buildConnectionString(setting.password, *databaseFile)
                     : data::connection::buildConnectionString(setting.password));
    connection.open();
    sayIfIgnored(setting, diagnostics);
}
