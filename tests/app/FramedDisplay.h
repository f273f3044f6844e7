#pragma once
// A display of our own for tests that need real window frames: a virtual X server (Xvfb) on a
// free display number with a window manager (openbox) on it, both ended when it goes away.
#include <string>
#include <sys/types.h>

namespace testsupport {

class FramedDisplay {
  public:
    // The screen and the work area that the window manager leaves free: a band of
    // `panelHeight` pixels at the bottom is kept as for a panel.
    static constexpr int screenWidth = 1024;
    static constexpr int screenHeight = 768;
    static constexpr int panelHeight = 40;

    // Starts the server and the window manager and points DISPLAY at them.
    FramedDisplay();
    // Stops both.
    ~FramedDisplay();
    FramedDisplay(const FramedDisplay&) = delete;
    FramedDisplay& operator=(const FramedDisplay&) = delete;

    // Whether both run and the window manager has taken the screen.
    bool ready() const { return problem_.empty(); }
    // Why not, for instance "Xvfb is absent".
    const std::string& problem() const { return problem_; }

  private:
    // Starts Xvfb on a display number it chooses; true when it is ready for clients.
    bool startServer();
    // Starts openbox with a configuration of our own; true when it manages the screen.
    bool startWindowManager();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string configFile_;
    std::string problem_;
};

}  // namespace testsupport
