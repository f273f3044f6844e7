#pragma once
// The shared set-up of the tests that drive the real window: a temporary Wine-style prefix with
// the club database and a settings file holding its password, scripted dialogs in place of the
// modal ones, and the window itself with its controls found by their object names.
//
// A test class derives from WindowTest, calls setUpWindowTest() from init() and
// tearDownWindowTest() from cleanup(), and opens the window when its case is set up.
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/Unit1.h"
#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"
#include "support/ScriptedDialogs.h"

namespace testsupport {

class WindowTest : public QObject {
    Q_OBJECT

  public:
  protected:
    // A fresh prefix and scripted dialogs; no box may be shown while the wait cursor is on.
    // Fails the current test (and returns false) when the prefix cannot be made.
    bool setUpWindowTest();
    // Closes the window, waits for its skin to leave the application, checks that the database
    // is unchanged, then removes the dialogs and the prefix.
    void tearDownWindowTest();

    // Installs the fixture `fixture` as the club database and, unless `password` is null,
    // writes the settings file holding it.
    bool installClub(const QString& fixture = QStringLiteral("club.mdb"),
                     const QByteArray& password = kClubPassword);
    // Creates and shows the window (its start-up runs with the prefix as it is now) and waits
    // until it is active.
    bool openWindow();
    // installClub() then openWindow().
    bool openClubWindow() { return installClub() && openWindow(); }

    ClubPrefix& prefix() const { return *prefix_; }
    ScriptedDialogs& dialogs() const { return *dialogs_; }
    TForm1* form() const { return form_.data(); }
    // The window's control called `name`; null (with a warning) when there is none.
    template <typename T>
    T* control(const char* name) const {
        T* found = form_ ? form_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!found) qWarning("no control %s", name);
        return found;
    }

    // Picks the kind, the race number and the batch with the mouse and the keyboard.
    void choose(int kind, int race, int batch);
    // Chooses `path` (without the suffix) in the save dialog; returns the name the window shows.
    QString chooseFile(const QString& path);
    // Clicks the export button.
    void clickExport();
    // Clicks the exit button.
    void clickExit();

    QPointer<TForm1> form_;

  private:
    std::unique_ptr<ClubPrefix> prefix_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

}  // namespace testsupport
