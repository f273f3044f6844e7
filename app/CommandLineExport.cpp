#include "app/CommandLineExport.h"

#include <exception>
#include <new>
#include <string>

#include "app/AppTexts.h"
#include "app/ErrorText.h"
#include "app/OpenDatabase.h"
#include "command/ExportCommand.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"

namespace {

int say(std::ostream& messages, const std::string& text, int status) {
    messages << text << '\n';
    messages.flush();
    return status;
}

}  // namespace

int runCommandLineExport(const CommandLine& command, std::ostream& messages) {
    data::connection::TADOConnection ADOConnection1;
    ADOConnection1.setLoginPrompt(false);
    data::connection::TADOQuery ADOQuery1(ADOConnection1);
    try {
        openRaceDatabase(ADOConnection1, command.database, messages);
    } catch (const std::bad_alloc&) {
        return say(messages, std::string(texts::outOfMemory), 3);
    } catch (const std::exception&) {
        return say(messages, std::string(texts::databaseMissing), 3);
    }
    worksheet::ExportOptions options;
    options.format = command.format;
    try {
        const command::ExportOutcome outcome = command::runExport(
            ADOQuery1, {command.kind, command.race, command.batch}, command.output, options);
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
