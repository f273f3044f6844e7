#pragma once
// Acting on a real modal window from the event loop that the window itself runs.
#include <functional>

#include <QWidget>

namespace testsupport {

// Once a modal window is open (or after about five seconds without one), runs `act` on it and
// sets `*seen`; a window that `act` left open is closed, so that a test failing inside `act`
// does not hang.
void whenModalOpens(std::function<void(QWidget*)> act, bool* seen);

}  // namespace testsupport
