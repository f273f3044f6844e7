#include "app/PasswordStore.h"

#include <utility>
#include <vector>

#include "app/AppTexts.h"
#include "app/Keyring.h"
#include "app/SettingsFile.h"
#include "app/VisibleText.h"

namespace {

using Change = std::pair<std::string, std::optional<std::string>>;

// Sets (or, for none, removes) the settings in `changes` and writes the file when that changes
// it. Returns the reason it could not, or an empty text.
std::string changeSettings(const std::vector<Change>& changes) {
    const std::string path = settingsFilePath();
    const SettingsFileContent content = readSettingsFile(path);
    // A file that is not read is not replaced, except one open to others, which is then mended.
    if (content.state == SettingsFileContent::State::Ignored && !content.openToOthers)
        return content.ignoredBecause;
    std::string text = content.text;
    for (const auto& [key, value] : changes) text = withSetting(text, key, value);
    const bool unchanged =
        text == content.text && content.state != SettingsFileContent::State::Ignored;
    if (unchanged) return {};
    return replaceSettingsFile(path, text);
}

void addLine(std::string& text, const std::string& line) {
    text += (text.empty() ? "" : "\n") + line;
}

}  // namespace

PasswordSetting readStoredPassword() {
    PasswordSetting fromFile;
    try {
        fromFile = readPasswordSetting();
    } catch (...) {
        // A lookup started ahead for this read would wait for a reader that never comes.
        keyring::stopReadingPassword();
        throw;
    }
    return withKeyringPassword(std::move(fromFile));
}

PasswordSetting withKeyringPassword(PasswordSetting fromFile) {
    PasswordSetting setting = std::move(fromFile);
    keyring::ReadResult stored = keyring::readPassword();
    if (stored.outcome == keyring::Outcome::Done) {
        setting.password = std::move(stored.password);
        setting.source = PasswordSetting::Source::Keyring;
    }
    return setting;
}

PasswordPlace placeOf(const PasswordSetting& setting) {
    if (setting.source == PasswordSetting::Source::Keyring) return PasswordPlace::Keyring;
    if (setting.state == PasswordSetting::State::Read && !setting.password.empty())
        return PasswordPlace::SettingsFile;
    return PasswordPlace::None;
}

StoreResult saveSettings(const std::optional<std::string>& password,
                         const std::optional<std::string>& databaseFile) {
    StoreResult result;
    const std::string path = visibleText(settingsFilePath());
    std::vector<Change> changes;
    if (databaseFile)
        changes.emplace_back("DatabaseFile", databaseFile->empty() ? std::nullopt : databaseFile);
    bool inKeyring = false;
    if (password) {
        inKeyring = keyring::storePassword(*password) == keyring::Outcome::Done;
        // In the keyring, the password is then in no file; without one, the file holds it.
        changes.emplace_back("DatabasePassword",
                             inKeyring ? std::nullopt : std::optional<std::string>(*password));
    }
    const std::string notWritten = changes.empty() ? std::string() : changeSettings(changes);
    // A settings file that cannot be changed keeps its old password, which the keyring's now
    // comes before: the password is stored all the same.
    result.done = notWritten.empty() || (inKeyring && !databaseFile);
    if (password && inKeyring) {
        addLine(result.text, std::string(texts::passwordSavedInKeyring));
    } else if (password) {
        result.passwordInFile = result.done;
        addLine(result.text, result.done ? texts::passwordSavedInFile(path)
                                         : texts::passwordNotSaved(path, notWritten));
    }
    if (!notWritten.empty() && (!password || inKeyring))
        addLine(result.text, texts::settingsNotSaved(path, notWritten));
    return result;
}

StoreResult forgetPassword() {
    StoreResult result;
    result.done = true;
    bool removed = false;
    const std::string path = visibleText(settingsFilePath());
    switch (keyring::readPassword().outcome) {
        case keyring::Outcome::Done:
            if (keyring::removePassword() == keyring::Outcome::Done) {
                removed = true;
                addLine(result.text, std::string(texts::passwordRemovedFromKeyring));
            } else {
                result.done = false;
                addLine(result.text, std::string(texts::keyringUnavailable));
            }
            break;
        case keyring::Outcome::NotFound:
            break;
        case keyring::Outcome::Unavailable:
            addLine(result.text, std::string(texts::keyringUnavailable));
            break;
    }
    const SettingsFileContent content = readSettingsFile(settingsFilePath());
    if (content.password) {
        const std::string notWritten = changeSettings({{"DatabasePassword", std::nullopt}});
        if (notWritten.empty()) {
            removed = true;
            addLine(result.text, texts::passwordRemovedFromFile(path));
        } else {
            result.done = false;
            addLine(result.text, texts::passwordNotRemovedFromFile(path, notWritten));
        }
    } else if (content.state == SettingsFileContent::State::Ignored) {
        result.done = false;
        addLine(result.text, texts::passwordNotRemovedFromFile(path, content.ignoredBecause));
    }
    if (result.done && !removed) addLine(result.text, std::string(texts::noPasswordStored));
    return result;
}
