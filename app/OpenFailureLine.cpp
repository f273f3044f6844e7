/*
 * Composes the text for a failed open from a fixed start, the path, the cause and, where it
 * applies, a note on an ignored settings file. The error code picks the cause; for password
 * errors, the password's source or the settings file's state refines it. The assembled text passes
 * through visibleText() as a whole, so names from every part are treated alike.
 */
#include "app/OpenFailureLine.h"

#include "app/AppTexts.h"
#include "app/VisibleText.h"

namespace {

using data::connection::OpenFailure;
using data::errors::ErrorCode;

// Where the file was looked for, and where the lookup stopped when it did not reach the file.
std::string pathPart(const OpenFailure& failure) {
    std::string text;
    if (failure.viaWinePrefix)
        text = texts::viaWinePrefix(failure.dataSource, failure.localPath);
    else
        text = failure.localPath;
    // `failure.stop` is used for this code alone; with other codes the path stands by itself.
    if (failure.code == ErrorCode::FileMissing) {
        text += texts::lookupStopped(failure.stop.reached, failure.stop.reachedIsFolder,
                                     failure.stop.missing);
    }
    return text;
}

// Why a database with a password got none.
std::string missingPassword(const PasswordSetting& setting) {
    const std::string& file = setting.path;
    switch (setting.state) {
        case PasswordSetting::State::Ignored:
            return texts::passwordButSettingsIgnored(ignoredSettingsText(setting));
        case PasswordSetting::State::NoFile:
            return texts::passwordButNoSettingsFile(file);
        case PasswordSetting::State::NoKey:
            return texts::passwordButNoKey(file);
        case PasswordSetting::State::Read:
            // The file was read and still gave no password, so the text after the switch speaks of
            // an empty key.
            break;
    }
    return texts::passwordButEmptyKey(file);
}

std::string causePart(const OpenFailure& failure, const PasswordSetting& setting) {
    switch (failure.code) {
        case ErrorCode::FileMissing:
            return std::string(texts::fileNotFound);
        case ErrorCode::WrongPassword:
            switch (setting.source) {
                case PasswordSetting::Source::Keyring:
                    return std::string(texts::passwordWrongFromKeyring);
                case PasswordSetting::Source::Typed:
                    return std::string(texts::passwordWrongTyped);
                case PasswordSetting::Source::SettingsFile:
                    // Leaves the inner switch only; the return after it names the settings file,
                    // which the keyring and typed cases have no need to.
                    break;
            }
            return texts::passwordWrong(setting.path);
        case ErrorCode::PasswordMissing:
            return missingPassword(setting);
        default:
            break;
    }
    return failure.detail;
}

}  // namespace

std::string openFailureText(const OpenFailure& failure, const PasswordSetting& setting) {
    std::string line(texts::cannotOpenDatabase);
    // A refused connection string gets no path: the line goes from its fixed start straight to ":
    // " and the cause.
    if (!data::errors::refusesConnectionString(failure.code)) line += " " + pathPart(failure);
    line += ": " + causePart(failure, setting);
    // For PasswordMissing, missingPassword() has already given the ignored file as the cause, so
    // adding it here would say it twice. A wrong keyring password with an ignored file gets both
    // texts.
    if (setting.state == PasswordSetting::State::Ignored &&
        failure.code != ErrorCode::PasswordMissing)
        line += texts::alsoSettingsIgnored(ignoredSettingsText(setting));
    return visibleText(line);
}

std::string openFailureLine(const OpenFailure& failure, const PasswordSetting& setting) {
    return std::string(texts::diagnosticPrefix) + openFailureText(failure, setting);
}
