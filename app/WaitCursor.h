#pragma once
// The wait cursor for the length of a scope, restored also when an error leaves it.
#include <QApplication>
#include <QCursor>

class WaitCursor {
  public:
    // Shows the wait cursor over the whole application.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor now; later calls do nothing.
    void restore() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

  private:
    bool active_ = true;
};
