#pragma once
// The program's one setting, `DatabasePassword`, kept in a settings file only its owner may read.
#include <ostream>
#include <string>

#include <QString>

// The settings file: $XDG_CONFIG_HOME/raceexport/raceexport.conf, ~/.config/... without it.
QString settingsFilePath();

// The stored database password (UTF-8); empty when there is no file or no key. A file that
// group or others may read or write is ignored, and one line saying so goes to `warnings`
// (the line never holds the password).
std::string databasePassword(std::ostream& warnings);
