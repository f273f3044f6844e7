#include "app/Settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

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
        warnings << "raceexport: 设置文件 " << path.toStdString()
                 << " 可被其他用户读写,已忽略 (请执行 chmod 600)\n";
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
