#pragma once
// The one line that says why the race database did not open.
#include <string>

#include "app/Settings.h"
#include "data/connection/OpenFailure.h"

// "raceexport: 无法打开数据库 …": the path that was tried (the Windows path and the local path it
// resolved to, or the local file), where its lookup stopped, and the cause, with what the
// settings file gave where that matters. Holds no line break and never `setting.password`.
std::string openFailureLine(const data::connection::OpenFailure& failure,
                            const PasswordSetting& setting);
