#include "app/Settings.h"

#include <QDir>

#include "app/AppTexts.h"
#include "app/SettingsFile.h"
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
    const SettingsFileContent content = readSettingsFile(setting.path);
    switch (content.state) {
        case SettingsFileContent::State::NoFile:
            return setting;
        case SettingsFileContent::State::Ignored:
            setting.state = PasswordSetting::State::Ignored;
            setting.ignoredBecause = content.ignoredBecause;
            return setting;
        case SettingsFileContent::State::Read:
            break;
    }
    setting.databaseFile = content.databaseFile;
    if (content.databaseFile && content.databaseFile->empty()) setting.databaseFile.reset();
    setting.state = content.password ? PasswordSetting::State::Read : PasswordSetting::State::NoKey;
    if (content.password) setting.password = *content.password;
    return setting;
}

std::optional<std::string> storedDatabaseFile() { return readPasswordSetting().databaseFile; }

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
