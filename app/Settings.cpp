#include "app/Settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "app/AppTexts.h"
#include "app/VisibleText.h"

QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/raceexport/raceexport.conf");
}

PasswordSetting readPasswordSetting() {
    PasswordSetting setting;
    setting.path = settingsFilePath();
    struct stat status {};
    if (::stat(QFile::encodeName(setting.path).constData(), &status) != 0) return setting;
    setting.state = PasswordSetting::State::Ignored;
    if ((status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        setting.ignoredBecause = texts::qt(texts::settingsOpenToOthers);
        return setting;
    }
    if (!S_ISREG(status.st_mode)) {
        setting.ignoredBecause = texts::qt(texts::settingsNotAFile);
        return setting;
    }
    const QSettings settings(setting.path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        setting.ignoredBecause = settings.status() == QSettings::AccessError
                                     ? texts::qt(texts::settingsUnreadable)
                                     : texts::qt(texts::settingsMalformed);
        return setting;
    }
    const QVariant value = settings.value(QStringLiteral("DatabasePassword"));
    if (!value.isValid()) {
        setting.state = PasswordSetting::State::NoKey;
        return setting;
    }
    setting.state = PasswordSetting::State::Read;
    // An unquoted "," makes the INI reader split the value; the password is the whole line.
    if (value.userType() == QMetaType::QStringList)
        setting.password = value.toStringList().join(QLatin1Char(',')).toStdString();
    else
        setting.password = value.toString().toStdString();
    return setting;
}

std::string ignoredSettingsText(const PasswordSetting& setting) {
    if (setting.state != PasswordSetting::State::Ignored) return {};
    return texts::settingsIgnored(visibleText(setting.path.toStdString()),
                                  setting.ignoredBecause.toStdString());
}

void sayIfIgnored(const PasswordSetting& setting, std::ostream& warnings) {
    if (setting.state != PasswordSetting::State::Ignored) return;
    warnings << texts::diagnosticPrefix << ignoredSettingsText(setting) << '\n';
    warnings.flush();
}

std::string databasePassword(std::ostream& warnings) {
    const PasswordSetting setting = readPasswordSetting();
    sayIfIgnored(setting, warnings);
    return setting.password;
}
