// The window's module: the application object and the window or the set-up dialog.
#include "app/WindowModule.h"

#include <optional>

#include <QPointer>

#include "app/Dialogs.h"
#include "app/Settings.h"
#include "app/TApplication.h"
#include "app/TSetupDialog.h"
#include "app/ToolkitMessages.h"
#include "app/Unit1.h"

namespace {

int runWindow(char* program, bool setup) {
    quietToolkitMessages();
    // The toolkit sees none of the program's own options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {program, nullptr};
    std::optional<PlatformStart> platformStart(std::in_place);
    TApplication application(toolkitArgc, toolkitArgv);
    platformStart.reset();
    if (setup) {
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

extern "C" __attribute__((visibility("default"))) const WindowCalls* raceexport_window_calls() {
    static const WindowCalls calls{runWindow};
    return &calls;
}
