#pragma once
// Where a Windows path such as "c:\program files\..." is on this machine, under Wine.
#include <string>

namespace data::connection {

// The Wine prefix: $WINEPREFIX when set and not empty, else "~/.wine".
std::string winePrefix();

// The local path of `windowsPath` under the prefix: a drive path "x:\..." starts at
// `dosdevices/x:` (for C: `drive_c` when that is missing); each backslash- or slash-separated
// component is matched against the directory's entries, the exact name first, else the one
// entry equal without regard to case. A component that matches nothing is kept as given.
// A path without a drive letter is returned as it is. Reads directories only; changes nothing.
std::string resolveWindowsPath(const std::string& windowsPath, const std::string& prefix);

// resolveWindowsPath() under winePrefix().
std::string resolveWindowsPath(const std::string& windowsPath);

// True for a path that starts with a drive letter and ":" ("c:\\...").
bool isDrivePath(const std::string& path);

// Where looking a local path up stops: the longest leading part of it that exists, and the
// first component under that part that does not ("" when the whole path exists).
struct PathStop {
    std::string reached;
    std::string missing;
    // False when `reached` is a file where a folder was needed to go on.
    bool reachedIsFolder = true;
};

// Walks `localPath` from its start (from the current folder when it is relative); reads
// directories only.
PathStop whereLookupStops(const std::string& localPath);

}  // namespace data::connection
