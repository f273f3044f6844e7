/*
 * Filters the toolkit's messages through one handler, whose decisions rest on two flags: one read
 * from the environment at installation, the other raised for as long as a PlatformStart lives.
 */
#include "app/ToolkitMessages.h"

#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include <QtGlobal>

#include "app/AppTexts.h"
#include "app/Modules.h"
#include "app/VisibleText.h"

namespace {

QtMessageHandler toolkitHandler = nullptr;
bool developerAsked = false;
// A plain flag, not a count: with nested PlatformStart objects, the inner one's end would clear
// it.
bool starting = false;

// The variables that chose the display or the platform, as "NAME=value", in the order the
// toolkit looks at them.
std::string displayNamed() {
    std::string named;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        if (!named.empty()) named += ", ";
        named += std::string(name) + "=" + visibleText(value);
    }
    return named;
}

void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && starting) {
        // std::endl flushes the line, which _exit would not do. Leaving here keeps the toolkit
        // from aborting, as it does once a fatal message's handler returns.
        programStandardError() << texts::diagnosticPrefix
                               << texts::displayUnreachable(displayNamed()) << std::endl;
        ::_exit(2);
    }
    if (developerAsked || type == QtFatalMsg) {
        if (toolkitHandler != nullptr) toolkitHandler(type, context, text);
    }
}

}  // namespace

void quietToolkitMessages() {
    developerAsked = !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
    toolkitHandler = qInstallMessageHandler(onToolkitMessage);
}

PlatformStart::PlatformStart() { starting = true; }

PlatformStart::~PlatformStart() { starting = false; }
