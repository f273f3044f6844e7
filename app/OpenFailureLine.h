#pragma once
// The one line that says why the race database did not open.
#include <string>

#include "app/Settings.h"
#include "data/connection/OpenFailure.h"

// "raceexport: 无法打开数据库 …", made of known parts only: the path that was tried (the Windows
// path and the local path it resolved to, or the local file), where its lookup stopped, the
// cause and the settings file's path where that matters. The cause is the error's own text,
// which the connection never lets hold the password. The password itself is never looked for
// in the line: a path that happens to hold its characters is shown as it is. The quoted names
// appear as visibleText() shows them, so the line holds no line break.
std::string openFailureLine(const data::connection::OpenFailure& failure,
                            const PasswordSetting& setting);

// The same line without its "raceexport: " prefix, as the set-up dialog shows it.
std::string openFailureText(const data::connection::OpenFailure& failure,
                            const PasswordSetting& setting);
