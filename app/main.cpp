// Start-up: with no --kind, the application object, the window Form1 and the message loop until
// it closes; with --kind, the export without a window (and without a display); --setup, the
// set-up dialog alone; --set-password and --forget-password, the password without a window.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>

#include <QCoreApplication>
#include <QPointer>

#include "app/AppTexts.h"
#include "app/CommandLine.h"
#include "app/CommandLineExport.h"
#include "app/Dialogs.h"
#include "app/Keyring.h"
#include "app/PasswordCommands.h"
#include "app/Settings.h"
#include "app/TSetupDialog.h"
#include "app/OpenDatabase.h"
#include "app/TApplication.h"
#include "app/ToolkitMessages.h"
#include "app/Unit1.h"

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the window has somewhere to appear: a display, or a toolkit platform chosen by name
// (offscreen, for instance). Without either the toolkit would abort with its own English text.
bool windowCanStart() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// No core dump of this process: it would hold the database password.
void turnOffCoreDumps() {
    const struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
}

int run(int argc, char** argv) {
    const CommandLine command = parseCommandLine(argc, argv);
    // The toolkit sees none of the program's own options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    switch (command.mode) {
        case CommandLine::Mode::Help:
            std::cout << helpText() << std::flush;
            return 0;
        case CommandLine::Mode::Version:
            std::cout << versionText() << std::flush;
            return 0;
        case CommandLine::Mode::UsageError:
            std::cerr << usageErrorText(*command.error) << std::flush;
            return 2;
        case CommandLine::Mode::Export: {
            const QCoreApplication application(toolkitArgc, toolkitArgv);
            return runCommandLineExport(command, std::cerr);
        }
        case CommandLine::Mode::SetPassword: {
            const QCoreApplication application(toolkitArgc, toolkitArgv);
            return runSetPassword(STDIN_FILENO, std::cout, std::cerr);
        }
        case CommandLine::Mode::ForgetPassword: {
            const QCoreApplication application(toolkitArgc, toolkitArgv);
            return runForgetPassword(std::cout, std::cerr);
        }
        case CommandLine::Mode::Setup:
        case CommandLine::Mode::Window:
            break;
    }
    if (!windowCanStart()) {
        std::cerr << texts::diagnosticPrefix << texts::noDisplay << std::endl;
        return 2;
    }
    setChosenDatabaseFile(command.database);
    // The window and the set-up dialog both begin with the stored password: its keyring lookup
    // runs while the toolkit starts.
    keyring::startReadingPassword();
    std::optional<PlatformStart> platformStart(std::in_place);
    TApplication application(toolkitArgc, toolkitArgv);
    platformStart.reset();
    if (command.mode == CommandLine::Mode::Setup) {
        TSetupDialog dialog(storedDatabaseFile());
        return dialogs().setup(dialog) ? 0 : 1;
    }
    QPointer<TForm1> Form1 = new TForm1;
    Form1->show();
    const int status = TApplication::exec();
    delete Form1.data();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    turnOffCoreDumps();  // before anything reads the password
    quietToolkitMessages();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << texts::diagnosticPrefix << texts::outOfMemory << std::endl;
    } catch (...) {
        std::cerr << texts::diagnosticPrefix << texts::unknownError << std::endl;
    }
    return 3;
}
