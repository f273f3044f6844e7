#pragma once
// The program's command line: the window (optionally on another database file) or an export
// without a window, and the texts of --help, --version and a usage error.
#include <optional>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "worksheet/ExportOptions.h"

struct CommandLine {
    enum class Mode {
        Window,          // no --kind: the window
        Export,          // --kind: the export without a window
        Setup,           // --setup: the set-up dialog alone
        SetPassword,     // --set-password: the password from the terminal or stdin
        ForgetPassword,  // --forget-password
        Help,            // --help
        Version,         // --version
        UsageError,      // `error` says what is wrong
    };
    Mode mode = Mode::Window;
    std::optional<std::string> database;  // --database, made absolute (bytes as given)
    int kind = 0;                         // the export kind's index (ExportKinds.h)
    int race = 0;                         // 0..10000
    int batch = 0;                        // the batch list's item index, 0..2
    std::string output;                   // --output, exactly as given
    worksheet::OutputFormat format = worksheet::OutputFormat::Xls;  // --format
    std::optional<texts::AppError> error;                           // for a usage error
};

// The names --kind takes, in the order of the radio group (the table of export kinds).
const std::vector<std::string>& exportKindNames();

// Reads the arguments after the program's name (UTF-8 or the bytes of file names).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, char** argv);

// The full help (for --help), in Chinese.
std::string helpText();
// The program's name and version (for --version).
std::string versionText();
// The lines for a usage error: what is wrong, then a short usage.
std::string usageErrorText(const texts::AppError& error);
