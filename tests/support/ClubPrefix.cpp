/*
 * Redirects a program under test to a temporary folder by way of two environment variables. The
 * constructor saves their old state, builds the folder tree and sets them; the destructor puts
 * them back. The paths all hang off the same temporary folder, and the database copy is put in and
 * taken out through files_, which keeps track of whether it changed.
 */
#include "support/ClubPrefix.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace testsupport {

ClubPrefix::ClubPrefix() {
    // qgetenv gives an empty array for an unset variable and for an empty one, so the flags tell
    // the destructor whether to restore or to unset.
    hadWinePrefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
    hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    oldWinePrefix_ = qgetenv("WINEPREFIX");
    oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    if (!dir_.isValid()) return;
    const QDir root(dir_.path());
    valid_ = root.mkpath(QStringLiteral("wineprefix/drive_c/Program Files/zelt/data")) &&
             root.mkpath(QStringLiteral("config/raceexport")) && root.mkpath(QStringLiteral("out"));
    qputenv("WINEPREFIX", QFile::encodeName(dir_.filePath(QStringLiteral("wineprefix"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
}

// files_ is declared after dir_, so it is destroyed first, while the temporary folder still
// exists.
ClubPrefix::~ClubPrefix() {
    if (hadWinePrefix_)
        qputenv("WINEPREFIX", oldWinePrefix_);
    else
        qunsetenv("WINEPREFIX");
    if (hadConfigHome_)
        qputenv("XDG_CONFIG_HOME", oldConfigHome_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ClubPrefix::databasePath() const {
    return dir_.filePath(QStringLiteral("wineprefix/drive_c/Program Files/zelt/data/rova.mdb"));
}

QString ClubPrefix::settingsPath() const {
    return dir_.filePath(QStringLiteral("config/raceexport/raceexport.conf"));
}

QString ClubPrefix::outputPath(const QString& name) const {
    return dir_.filePath(QStringLiteral("out/") + name);
}

bool ClubPrefix::installDatabase(const QString& fixture) {
    return files_.copy(fixture, databasePath());
}

bool ClubPrefix::removeDatabase() {
    // The check comes first because it needs the file; its result is kept so that the file goes
    // even when the check fails.
    const bool unchanged = files_.release(databasePath());
    return QFile::remove(databasePath()) && unchanged;
}

bool ClubPrefix::databaseUnchanged() { return files_.check(); }

bool ClubPrefix::writeSettings(const QByteArray& content, unsigned mode) {
    QFile file(settingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool written = file.write(content) == content.size();
    file.close();
    // The umask limits the mode a new file gets, so chmod sets the exact bits afterwards.
    return written && ::chmod(QFile::encodeName(settingsPath()).constData(), mode) == 0;
}

bool ClubPrefix::writePassword(const QByteArray& password, unsigned mode) {
    return writeSettings("[General]\nDatabasePassword=" + password + "\n", mode);
}

}  // namespace testsupport
