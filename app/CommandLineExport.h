#pragma once
// The export command without a window: what "导数据" does for the command line's choice.
#include <ostream>

#include "app/CommandLine.h"

// Opens the database as the window does, runs the chosen query and writes its rows to
// `command.output`. The outcome goes to `messages` as one line with the text the window's box
// would show (after a line saying why, when the database did not open). Returns the exit
// status: 0 written, 1 no rows (no file touched), 3 database, query or export failed.
int runCommandLineExport(const CommandLine& command, std::ostream& messages);
