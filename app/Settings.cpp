/*
 * Locates the settings file and turns what readSettingsFile() made of it into a PasswordSetting,
 * from which the other functions draw their answers. Nothing is cached: the path comes from the
 * environment and the file is read again at each call. An ignored file yields neither setting, and
 * its reason travels in the PasswordSetting until ignoredSettingsText() puts it into words.
 */
#include "app/Settings.h"

#include <cstdlib>
#include <vector>

#include "app/AppTexts.h"
#include "app/Environment.h"
#include "app/SettingsFile.h"
#include "app/VisibleText.h"

namespace {

// `path` with repeated slashes, "." parts and a part followed by ".." taken out, and no slash at
// its end; "/" for the root.
std::string cleanPath(const std::string& path) {
    const bool rooted = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        // A ".." takes back the part before it, so "/home//club/./x/../" becomes "/home/club".
        // With nothing to take back it is kept, as in "../x", and a later ".." must not cancel it.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string clean = rooted ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) clean += (i == 0 ? "" : "/") + parts[i];
    // "a/.." leaves no parts and becomes ".", since an empty result would no longer name a folder;
    // an empty path stays empty.
    if (clean.empty() && !path.empty()) clean = ".";
    return clean;
}

// The user's home folder as $HOME gives it, cleaned; the root without it.
std::string homeFolder() {
    const std::string home = environmentValue("HOME");
    return cleanPath(home.empty() ? std::string("/") : home);
}

}  // namespace

std::string settingsFilePath() {
    std::string base = environmentValue("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (base.empty() || base.front() != '/') base = homeFolder() + "/.config";
    return base + "/raceexport/raceexport.conf";
}
PasswordSetting readPasswordSetting() {
    PasswordSetting setting;
    // Filled in before the early returns, so that the text about an ignored file can name it.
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
    // `DatabaseFile=` with nothing after it counts as not set, whereas an empty password still
    // gives the state Read.
    if (content.databaseFile && content.databaseFile->empty()) setting.databaseFile.reset();
    setting.state = content.password ? PasswordSetting::State::Read : PasswordSetting::State::NoKey;
    if (content.password) setting.password = *content.password;
    return setting;
}

std::optional<std::string> storedDatabaseFile() { return readPasswordSetting().databaseFile; }

std::string ignoredSettingsText(const PasswordSetting& setting) {
    if (setting.state != PasswordSetting::State::Ignored) return {};
    return texts::settingsIgnored(visibleText(setting.path), setting.ignoredBecause);
}

void sayIfIgnored(const PasswordSetting& setting, std::ostream& warnings) {
    if (setting.state != PasswordSetting::State::Ignored) return;
    warnings << texts::diagnosticPrefix << ignoredSettingsText(setting) << '\n';
    warnings.flush();
}

// An ignored file gives an empty password here as well; only the line in `warnings` tells it from
// a missing one.
std::string databasePassword(std::ostream& warnings) {
    const PasswordSetting setting = readPasswordSetting();
    sayIfIgnored(setting, warnings);
    return setting.password;
}
