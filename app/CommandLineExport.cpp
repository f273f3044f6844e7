#include "app/CommandLineExport.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "app/AppTexts.h"
#include "app/ErrorText.h"
#include "app/Keyring.h"
#include "app/OpenDatabase.h"
#include "app/PasswordStore.h"
#include "command/ExportCommand.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"

namespace {

using data::connection::TADOConnection;
using data::connection::TADOQuery;

int say(std::ostream& messages, const std::string& text, int status) {
    messages << text << '\n';
    messages.flush();
    return status;
}

// Opens the database at the place the settings give and runs the query, while the keyring
// still looks the password up: its pages are read without it. True when both succeeded;
// otherwise both are closed again. Nothing is said either way: what is said, and whether
// anything is written, waits for the password's check.
bool queryBeforePassword(TADOConnection& connection, TADOQuery& query,
                         const std::optional<std::string>& databaseFile,
                         const PasswordSetting& fromFile, const command::ExportChoice& choice) {
    try {
        PasswordSetting placeOnly;  // the file's place, no password
        placeOnly.databaseFile = fromFile.databaseFile;
        if (!connection.openBeforePassword(raceConnectionString(placeOnly, databaseFile)))
            return false;
        command::runQuery(query, choice);
        return true;
    } catch (...) {
        query.close();
        connection.close();
        return false;
    }
}

}  // namespace

int runCommandLineExport(const CommandLine& command, std::ostream& messages) {
    // The keyring's answer takes a child process some milliseconds: it is asked first of all.
    // When the export leaves without it (an error before the password is read), its child is
    // not left running, nor its pipe open.
    const keyring::LookupStop lookupStop;
    keyring::startReadingPassword(keyring::Wanted::Soon);
    TADOConnection ADOConnection1;
    ADOConnection1.setLoginPrompt(false);
    TADOQuery ADOQuery1(ADOConnection1);
    const command::ExportChoice choice{command.kind, command.race, command.batch};
    // While it asks, the database is opened and the query run ahead. The password in force is
    // then checked before anything is written or said; when the check or anything before it
    // failed, all of it is thrown away, and the open and the query run again as without a
    // keyring to wait for, so that every failure is said as it always is.
    bool queried = false;
    try {
        PasswordSetting setting;
        if (keyring::readingPassword()) {
            const PasswordSetting fromFile = readPasswordSetting();
            queried =
                queryBeforePassword(ADOConnection1, ADOQuery1, command.database, fromFile, choice);
            setting = withKeyringPassword(fromFile);
            if (queried)
                queried = confirmRaceDatabase(ADOConnection1, command.database, setting, messages);
            if (!queried) {
                ADOQuery1.close();
                ADOConnection1.close();
            }
        } else {
            setting = readStoredPassword();
        }
        if (!queried) openRaceDatabase(ADOConnection1, command.database, setting, messages);
    } catch (const std::bad_alloc&) {
        return say(messages, std::string(texts::outOfMemory), 3);
    } catch (const std::exception&) {
        return say(messages, std::string(texts::databaseMissing), 3);
    }
    worksheet::ExportOptions options;
    options.format = command.format;
    try {
        const command::ExportOutcome outcome =
            queried ? command::exportRows(ADOQuery1, command.output, options)
                    : command::runExport(ADOQuery1, choice, command.output, options);
        if (outcome == command::ExportOutcome::NoRows)
            return say(messages, std::string(texts::noRows), 1);
        return say(messages, std::string(texts::exported), 0);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const std::string line = errorDiagnosticLine(error);
        if (!line.empty()) messages << line << '\n';
        return say(messages, errorBoxLine(errorText(error)), 3);
    }
}
