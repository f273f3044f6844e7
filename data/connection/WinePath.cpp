/*
 * Turns a Windows drive path into a local one under the Wine prefix, and finds how far a local
 * path exists. resolveWindowsPath() picks the drive's folder, splits the rest into components and
 * matches each against the real directory entries, since Windows names ignore case and local ones
 * may not. whereLookupStops() takes a local path, such as the one resolved, and walks it folder by
 * folder. Both look at the disk at the time of the call and keep nothing between calls.
 */
#include "data/connection/WinePath.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "data/values/CaseFold.h"

namespace data::connection {

using values::foldCase;
using values::lowerAscii;
namespace {

// stat() follows symbolic links, so a link whose target is gone counts as missing, as does a path
// that may not be searched.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/";
}

// The components of the part after the drive, with "." dropped and ".." taking one back.
std::vector<std::string> componentsOf(const std::string& rest) {
    std::vector<std::string> parts;
    std::string current;
    auto finish = [&] {
        if (current == "..") {
            // A ".." at the drive's root is dropped, so the path cannot climb above the drive:
            // "\a\..\..\b" gives just "b".
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (const char c : rest) {
        if (c == '\\' || c == '/')
            finish();
        else
            current += c;
    }
    // The last component has no separator after it to finish it.
    finish();
    return parts;
}

// The entry of `directory` that `component` names: itself when it exists, else the single
// entry equal to it without regard to case; empty when there is none or more than one.
std::string matchEntry(const std::string& directory, const std::string& component) {
    // The exact name wins even when other entries differ from it only by case.
    if (exists(directory + "/" + component)) return component;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return std::string();
    const std::string wanted = foldCase(component);
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (foldCase(name) == wanted) {
            found = name;
            ++matches;
        }
    }
    ::closedir(dir);
    // With both "Data" and "DATA" present, "data" matches two entries, and none is picked rather
    // than whichever was read last.
    return matches == 1 ? found : std::string();
}

}  // namespace

std::string winePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') return prefix;
    return homeDirectory() + "/.wine";
}

// The size check comes first because path[1] is read next. Only ASCII letters count as drives.
bool isDrivePath(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

std::string resolveWindowsPath(const std::string& windowsPath, const std::string& prefix) {
    if (!isDrivePath(windowsPath)) return windowsPath;
    const char drive = lowerAscii(windowsPath[0]);

    std::string path = prefix + "/dosdevices/" + drive + ":";
    // Only drive C has a second place to look; another drive keeps its `dosdevices` path even when
    // that is missing.
    if (!isDirectory(path) && drive == 'c') path = prefix + "/drive_c";

    // Once a component is not found, the rest are appended as given, as there is no folder left to
    // search. If "Data" exists as "data" but holds no "x", "c:\Data\x\Y" ends in "/data/x/Y".
    bool matching = true;
    for (const std::string& component : componentsOf(windowsPath.substr(2))) {
        std::string entry;
        if (matching) {
            entry = matchEntry(path, component);
            if (entry.empty()) matching = false;
        }
        path += "/" + (entry.empty() ? component : entry);
    }
    return path;
}

std::string resolveWindowsPath(const std::string& windowsPath) {
    return resolveWindowsPath(windowsPath, winePrefix());
}

PathStop whereLookupStops(const std::string& localPath) {
    PathStop stop;
    const bool absolute = !localPath.empty() && localPath.front() == '/';
    stop.reached = absolute ? "/" : ".";
    // Empty for an absolute path, so that adding "/" and the first component gives "/a" and not
    // "//a".
    std::string current = absolute ? "" : ".";
    std::size_t pos = 0;
    while (pos < localPath.size()) {
        const std::size_t slash = localPath.find('/', pos);
        const std::size_t end = slash == std::string::npos ? localPath.size() : slash;
        const std::string component = localPath.substr(pos, end - pos);
        pos = end + 1;
        // Leading, doubled and trailing slashes give empty components, which name nothing.
        if (component.empty()) continue;
        // Checked only when another component follows, so a path that ends in a file is fine. For
        // "/a/b" where "/a" is a file, the walk stops with reached "/a", missing "b" and
        // reachedIsFolder false.
        if (!isDirectory(stop.reached)) {
            stop.reachedIsFolder = false;
            stop.missing = component;
            return stop;
        }
        const std::string next = current + "/" + component;
        if (!exists(next)) {
            stop.missing = component;
            return stop;
        }
        current = next;
        stop.reached = next;
    }
    return stop;
}

}  // namespace data::connection
