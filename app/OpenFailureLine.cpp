#include "app/OpenFailureLine.h"

namespace {

using data::connection::OpenCause;
using data::connection::OpenFailure;

std::string utf8(const QString& text) { return text.toStdString(); }

// Where the file was looked for, and where the lookup stopped when it did not reach the file.
std::string pathPart(const OpenFailure& failure) {
    std::string text;
    if (failure.viaWinePrefix)
        text = failure.dataSource + " (本机路径 " + failure.localPath + ")";
    else
        text = failure.localPath;
    if (failure.cause == OpenCause::FileNotFound) {
        text += ",查找止于 " + failure.stop.reached;
        text +=
            failure.stop.reachedIsFolder ? ",其中没有 " + failure.stop.missing : ",它不是文件夹";
    }
    return text;
}

// Why a database with a password got none.
std::string missingPassword(const PasswordSetting& setting) {
    const std::string file = utf8(setting.path);
    switch (setting.state) {
        case PasswordSetting::State::Ignored:
            return "数据库设有密码,但" + ignoredSettingsText(setting);
        case PasswordSetting::State::NoFile:
            return "数据库设有密码,但没有设置密码 (设置文件 " + file + " 不存在)";
        case PasswordSetting::State::NoKey:
            return "数据库设有密码,但没有设置密码 (设置文件 " + file + " 中没有 DatabasePassword)";
        case PasswordSetting::State::Read:
            break;
    }
    return "数据库设有密码,但没有设置密码 (设置文件 " + file + " 中的 DatabasePassword 为空)";
}

std::string causePart(const OpenFailure& failure, const PasswordSetting& setting) {
    switch (failure.cause) {
        case OpenCause::FileNotFound:
            return "文件不存在";
        case OpenCause::PasswordWrong:
            return "数据库密码错误 (密码取自设置文件 " + utf8(setting.path) + ")";
        case OpenCause::PasswordMissing:
            return missingPassword(setting);
        case OpenCause::ConnectionString:
        case OpenCause::FileRefused:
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
    const std::string plain = "无法打开数据库";
    text = holds(plain, secret) ? "连接失败" : plain;
}

}  // namespace

std::string openFailureLine(const OpenFailure& failure, const PasswordSetting& setting) {
    std::string line = "raceexport: 无法打开数据库";
    if (failure.cause != OpenCause::ConnectionString) line += " " + pathPart(failure);
    line += ": " + causePart(failure, setting);
    if (setting.state == PasswordSetting::State::Ignored &&
        failure.cause != OpenCause::PasswordMissing)
        line += ";另外," + ignoredSettingsText(setting);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    mask(line, setting.password);
    return line;
}
