#pragma once
// The program's settings: `DatabasePassword` and `DatabaseFile` in a settings file that only
// its owner may read (app/SettingsFile.h), the password also in the desktop keyring
// (app/PasswordStore.h).
#include <optional>
#include <ostream>
#include <string>

// The settings file: $XDG_CONFIG_HOME/raceexport/raceexport.conf, ~/.config/... without it.
std::string settingsFilePath();

// What the settings file gave for `DatabasePassword`, or the keyring or the set-up dialog in
// its place.
struct PasswordSetting {
    enum class State {
        NoFile,   // there is no settings file
        NoKey,    // the file names no DatabasePassword
        Read,     // the password was read (it may be empty)
        Ignored,  // the file was not read; `ignoredBecause` says why
    };
    // Where `password` came from.
    enum class Source {
        SettingsFile,  // the settings file, as `state` says
        Keyring,       // the desktop keyring; `state` still says what the file gave
        Typed,         // typed into the set-up dialog
    };
    State state = State::NoFile;
    Source source = Source::SettingsFile;
    std::string path;                         // the settings file (its bytes)
    std::string ignoredBecause;               // for an ignored file: what is wrong with it
    std::string password;                     // UTF-8; empty unless read
    std::optional<std::string> databaseFile;  // DatabaseFile, from a file that was read
};

// Reads the settings file alone; says nothing.
PasswordSetting readPasswordSetting();

// The stored DatabaseFile (a local path), or none.
std::optional<std::string> storedDatabaseFile();

// For an ignored settings file, the text saying which file was ignored and why (never the
// password); empty otherwise.
std::string ignoredSettingsText(const PasswordSetting& setting);

// For an ignored settings file, writes that text as one line to `warnings`; nothing otherwise.
void sayIfIgnored(const PasswordSetting& setting, std::ostream& warnings);

// The password in the settings file (UTF-8); empty when there is no file or no key. A file that
// is ignored is said so in one line to `warnings` (the line never holds the password).
std::string databasePassword(std::ostream& warnings);
