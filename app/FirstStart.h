#pragma once
// The first start: when the window is about to open, nothing is stored (no password anywhere,
// no DatabaseFile) and the open failed for a reason that set-up can mend (no file at the place,
// or a password is needed), the set-up dialog opens before the window, saying why.
#include <optional>
#include <string>

#include "app/OpenDatabase.h"

class QWidget;

// Whether the failed open `attempt` is a first start.
bool isFirstStart(const OpenAttempt& attempt);

// Runs the set-up dialog for the first start, on `databaseFile` (none: the built-in place);
// true when its values were stored.
bool runFirstStartSetup(const OpenAttempt& attempt, const std::optional<std::string>& databaseFile,
                        QWidget* owner);
