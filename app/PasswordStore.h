#pragma once
// Where the database password is kept: the desktop keyring where one answers, else the
// settings file (mode 0600); DatabaseFile always in the settings file. The password is read
// from the keyring first, then from the settings file, so that existing files keep working.
#include <optional>
#include <string>

#include "app/Settings.h"

// The password in force and what the settings file gave (DatabaseFile among it).
PasswordSetting readStoredPassword();
// What the settings file gave (readPasswordSetting()), with the keyring's password in place of
// the file's when the keyring holds one: readStoredPassword() is this of the file just read.
PasswordSetting withKeyringPassword(PasswordSetting fromFile);

// Where a stored password is.
enum class PasswordPlace { None, Keyring, SettingsFile };
PasswordPlace placeOf(const PasswordSetting& setting);

// What storing or removing did, in words for the user (never the password).
struct StoreResult {
    bool done = false;            // all that was asked for is stored or removed
    bool passwordInFile = false;  // the keyring could not be used: the password went to the file
    std::string text;  // where the password is now, or why it is not; lines joined by "\n"
};

// Stores `password` (none: leaves the stored one as it is): in the keyring, and then removes it
// from the settings file; without a keyring, in the settings file. With `databaseFile` set,
// also stores DatabaseFile (its empty value removes the setting).
StoreResult saveSettings(const std::optional<std::string>& password,
                         const std::optional<std::string>& databaseFile = std::nullopt);

// Removes the password from the keyring and from the settings file.
StoreResult forgetPassword();
