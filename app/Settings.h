#pragma once
// The program's one setting, `DatabasePassword`, kept in a settings file only its owner may read.
#include <ostream>
#include <string>

#include <QString>

// The settings file: $XDG_CONFIG_HOME/raceexport/raceexport.conf, ~/.config/... without it.
QString settingsFilePath();

// What the settings file gave for `DatabasePassword`.
struct PasswordSetting {
    enum class State {
        NoFile,   // there is no settings file
        NoKey,    // the file names no DatabasePassword
        Read,     // the password was read (it may be empty)
        Ignored,  // the file was not read; `ignoredBecause` says why
    };
    State state = State::NoFile;
    QString path;            // the settings file
    QString ignoredBecause;  // for an ignored file: what is wrong with it
    std::string password;    // UTF-8; empty unless read
};

// Reads the setting; says nothing.
PasswordSetting readPasswordSetting();

// For an ignored settings file, the text saying which file was ignored and why (never the
// password); empty otherwise.
std::string ignoredSettingsText(const PasswordSetting& setting);

// For an ignored settings file, writes that text as one line to `warnings`; nothing otherwise.
void sayIfIgnored(const PasswordSetting& setting, std::ostream& warnings);

// The stored database password (UTF-8); empty when there is no file or no key. A file that
// group or others may read or write is ignored, and one line saying so goes to `warnings`
// (the line never holds the password).
std::string databasePassword(std::ostream& warnings);
