#include "app/Settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "app/AppTexts.h"

QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/raceexport/raceexport.conf");
}

std::string databasePassword(std::ostream& warnings) {
    const QString path = settingsFilePath();
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    if ((status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        warnings << texts::settingsOpenToOthers(path).toStdString() << '\n';
        warnings.flush();
        return {};
    }
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("DatabasePassword"));
    // An unquoted "," makes the INI reader split the value; the password is the whole line.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}
