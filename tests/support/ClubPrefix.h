#pragma once
// A Wine-style prefix with the club database and a settings folder, in a temporary folder that
// the environment (WINEPREFIX, XDG_CONFIG_HOME) points the program to.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/UnchangedFixtures.h"

namespace testsupport {

class ClubPrefix {
  public:
    // Creates the folders and points WINEPREFIX and XDG_CONFIG_HOME at them.
    ClubPrefix();
    // Checks that the installed database is unchanged, then restores the two variables.
    ~ClubPrefix();
    ClubPrefix(const ClubPrefix&) = delete;
    ClubPrefix& operator=(const ClubPrefix&) = delete;

    bool isValid() const { return valid_; }
    // The prefix's drive_c/Program Files/zelt/data/rova.mdb.
    QString databasePath() const;
    // $XDG_CONFIG_HOME/raceexport/raceexport.conf.
    QString settingsPath() const;
    // A path in a folder for output files.
    QString outputPath(const QString& name) const;

    // Copies the fixture `fixture` to databasePath() and records the copy, which must stay as it
    // is until the database is removed or the prefix goes; false on failure.
    bool installDatabase(const QString& fixture = QStringLiteral("club.mdb"));
    // Removes the database file, once it is checked unchanged.
    bool removeDatabase();
    // Fails the current test when the installed database, or another file recorded in files(),
    // changed; true when none did.
    bool databaseUnchanged();
    // The files of this prefix that must stay unchanged: the installed database, and any other
    // database file a test writes here for the program to open.
    UnchangedFixtures& files() { return files_; }
    // Writes the settings file with exactly `content` and the permission bits `mode`.
    bool writeSettings(const QByteArray& content, unsigned mode = 0600);
    // Writes a settings file holding `password` as DatabasePassword.
    bool writePassword(const QByteArray& password, unsigned mode = 0600);

  private:
    QTemporaryDir dir_;
    bool valid_ = false;
    UnchangedFixtures files_;
    QByteArray oldWinePrefix_;
    QByteArray oldConfigHome_;
    bool hadWinePrefix_ = false;
    bool hadConfigHome_ = false;
};

}  // namespace testsupport
