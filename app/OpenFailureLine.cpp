#include "app/OpenFailureLine.h"

#include "app/AppTexts.h"

namespace {

using data::connection::OpenFailure;
using data::errors::ErrorCode;

std::string utf8(const QString& text) { return text.toStdString(); }

// Where the file was looked for, and where the lookup stopped when it did not reach the file.
std::string pathPart(const OpenFailure& failure) {
    std::string text;
    if (failure.viaWinePrefix)
        text = texts::viaWinePrefix(failure.dataSource, failure.localPath);
    else
        text = failure.localPath;
    if (failure.code == ErrorCode::FileMissing) {
        text += texts::lookupStopped(failure.stop.reached, failure.stop.reachedIsFolder,
                                     failure.stop.missing);
    }
    return text;
}

// Why a database with a password got none.
std::string missingPassword(const PasswordSetting& setting) {
    const std::string file = utf8(setting.path);
    switch (setting.state) {
        case PasswordSetting::State::Ignored:
            return texts::passwordButSettingsIgnored(ignoredSettingsText(setting));
        case PasswordSetting::State::NoFile:
            return texts::passwordButNoSettingsFile(file);
        case PasswordSetting::State::NoKey:
            return texts::passwordButNoKey(file);
        case PasswordSetting::State::Read:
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
                    break;
            }
            return texts::passwordWrong(utf8(setting.path));
        case ErrorCode::PasswordMissing:
            return missingPassword(setting);
        default:
            break;
    }
    return failure.detail;
}

bool holds(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

// `text` with every occurrence of `secret` masked; where the masked text would still hold it,
// one of two short texts without a common character, so that one of them does not.
void mask(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    const std::string masked = secret.find('*') == std::string::npos ? "***" : "###";
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + masked.size()))
        text.replace(at, secret.size(), masked);
    if (!holds(text, secret)) return;
    const std::string plain(texts::cannotOpenDatabase);
    text = holds(plain, secret) ? std::string(texts::connectionFailed) : plain;
}

}  // namespace

std::string openFailureLine(const OpenFailure& failure, const PasswordSetting& setting) {
    std::string line =
        std::string(texts::diagnosticPrefix) + std::string(texts::cannotOpenDatabase);
    if (!data::errors::refusesConnectionString(failure.code)) line += " " + pathPart(failure);
    line += ": " + causePart(failure, setting);
    if (setting.state == PasswordSetting::State::Ignored &&
        failure.code != ErrorCode::PasswordMissing)
        line += texts::alsoSettingsIgnored(ignoredSettingsText(setting));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    mask(line, setting.password);
    return line;
}
