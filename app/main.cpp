// Start-up: with no --kind, the window Form1 and the message loop until it closes; with --kind,
// the export without a window (and without a display); --setup, the set-up dialog alone;
// --set-password and --forget-password, the password without a window. Only the window loads
// its toolkit (app/WindowModule.h), only the keyring's use its client (app/Keyring.h) and only an
// xlsx export its writer (app/XlsxModuleLoader.h): the command line runs on the layers below
// them alone.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>

#include "app/AppTexts.h"
#include "app/CommandLine.h"
#include "app/CommandLineExport.h"
#include "app/Environment.h"
#include "app/Keyring.h"
#include "app/Modules.h"
#include "app/OpenDatabase.h"
#include "app/PasswordCommands.h"
#include "app/VisibleText.h"
#include "app/WindowModule.h"
#include "app/XlsxModuleLoader.h"

namespace {

// Whether the window has somewhere to appear: a display, or a toolkit platform chosen by name
// (offscreen, for instance). Without either the toolkit would abort with its own English text.
bool windowCanStart() {
    return environmentSet("QT_QPA_PLATFORM") || environmentSet("DISPLAY") ||
           environmentSet("WAYLAND_DISPLAY");
}

// No core dump of this process: it would hold the database password.
void turnOffCoreDumps() {
    const struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
}

// The window, or the set-up dialog alone, from the window's module.
int runWindow(char* program, bool setup) {
    using Entry = const WindowCalls* (*)();
    // The window and the set-up dialog both begin with the stored password: its keyring lookup
    // runs while the toolkit loads and starts. The child that asks is made before the toolkit is
    // mapped: the fork then copies the page tables of a small process, and this one's writes to
    // the toolkit's pages take no copy-on-write faults afterwards. The child maps the keyring's
    // client itself. A lookup whose answer the window never took (its start failed) ends here.
    const keyring::LookupStop lookupStop;
    keyring::startReadingPassword();
    const ModuleEntry loaded =
        moduleEntry(windowModuleName, windowModuleEntry, ModuleBinding::OwnLibrariesFirst);
    if (loaded.outOfMemory) throw std::bad_alloc();
    if (loaded.entry == nullptr) {
        std::cerr << texts::diagnosticPrefix
                  << texts::windowModuleMissing(visibleText(modulePath(windowModuleName)))
                  << std::endl;
        return 2;
    }
    return reinterpret_cast<Entry>(loaded.entry)()->run(program, setup);
}

int run(int argc, char** argv) {
    useXlsxModule();
    const CommandLine command = parseCommandLine(argc, argv);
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
        case CommandLine::Mode::Export:
            return runCommandLineExport(command, std::cerr);
        case CommandLine::Mode::SetPassword: {
            const int status = runSetPassword(STDIN_FILENO, std::cout, std::cerr);
            keyring::finish();
            return status;
        }
        case CommandLine::Mode::ForgetPassword: {
            const int status = runForgetPassword(std::cout, std::cerr);
            keyring::finish();
            return status;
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
    return runWindow(argv[0], command.mode == CommandLine::Mode::Setup);
}

}  // namespace

int main(int argc, char** argv) {
    turnOffCoreDumps();  // before anything reads the password
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << texts::diagnosticPrefix << texts::outOfMemory << std::endl;
    } catch (...) {
        std::cerr << texts::diagnosticPrefix << texts::unknownError << std::endl;
    }
    return 3;
}
