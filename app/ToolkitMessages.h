#pragma once
// The toolkit's own messages are English and meant for developers: the user sees none of them
// (with QT_LOGGING_RULES set, a developer sees them all). A fatal one while the window's toolkit
// starts its platform, a display that cannot be reached or a platform that cannot start, ends
// the program with status 2 and one Chinese line that names the display, instead of an abort.

// Installs the handler of the toolkit's messages; first thing at start-up.
void quietToolkitMessages();

// While alive, the toolkit is starting its platform for the window.
class PlatformStart {
  public:
    PlatformStart();
    ~PlatformStart();
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;
};
