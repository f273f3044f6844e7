#pragma once
// The settings file itself: reading it only when it is a small regular file of the user's own
// that nobody else may read or write, its INI lines, and writing it back safely (mode 0600).
//
// The form, as the program reads and writes it:
//     [General]
//     DatabasePassword="any text"
//     DatabaseFile="/home/club/rova.mdb"
// Lines are `key=value`, `[group]`, blank, or comments starting with ";" or "#"; keys before
// any group belong to [General]. A value in double quotes may hold anything, with `\"`, `\\`,
// `\n`, `\r` and `\t` for a quote, a backslash and those control characters; a value without
// quotes is the rest of the line, spaces at its ends left out, commas and all.
#include <optional>
#include <string>

// The largest settings file that is read.
inline constexpr long long settingsFileLimit = 64 * 1024;

struct SettingsFileContent {
    enum class State {
        NoFile,   // nothing at the path
        Read,     // read and well formed
        Ignored,  // not used; `ignoredBecause` says why
    };
    State state = State::NoFile;
    std::string ignoredBecause;               // never holds a value of the file
    bool openToOthers = false;                // ignored only because of its permission bits
    std::optional<std::string> password;      // [General] DatabasePassword
    std::optional<std::string> databaseFile;  // [General] DatabaseFile
    std::string text;                         // the file's bytes, when read
};

// Reads the file at `path`: without blocking, a regular file owned by this user, not open to
// group or others, at most settingsFileLimit bytes, every line well formed and neither key
// given twice.
SettingsFileContent readSettingsFile(const std::string& path);

// `text` with [General] `key` set to `value` (quoted), or removed when `value` is none; other
// lines stay as they are.
std::string withSetting(const std::string& text, const std::string& key,
                        const std::optional<std::string>& value);

// Replaces the file at `path` with `text`: a new file of mode 0600 in the same folder, written
// and synced, then renamed over the old one (the folders made, mode 0700, where missing).
// Returns the reason it could not, or an empty text.
std::string replaceSettingsFile(const std::string& path, const std::string& text);
