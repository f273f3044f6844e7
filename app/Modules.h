#pragma once
// The parts of the program that are loaded only when they are needed: the window (with its
// toolkit), the desktop keyring's client and the xlsx writer (with libxlsxwriter). Each is a
// file in the program's private folder, found at a fixed place relative to the program file
// itself, never in the current folder or on a search path: "../lib/x86_64-linux-gnu/raceexport"
// from /usr/bin, and the same from build/app in the build.
#include <ostream>
#include <string>
#include <string_view>

// The full path of the module `name` ("raceexport-window.so").
std::string modulePath(const std::string& name);

// What loading a module gave: its entry, or none, and then whether only memory was short.
struct ModuleEntry {
    void* entry = nullptr;     // null: the module is missing or cannot be loaded
    bool outOfMemory = false;  // it could not be mapped for want of memory (or address space)
};

// Where the names a module and its libraries use are looked for first.
enum class ModuleBinding {
    // In the program and the libraries it started with, then in the module's own libraries.
    ProgramFirst,
    // In the module and its own libraries, then in the program's. For the window's module: its
    // toolkit is a few dozen libraries whose every name would otherwise pass all of the
    // program's libraries in vain first. Such a module names none of the standard library's
    // stream objects itself (programStandardError()). Where something was put before the C
    // library (a preloaded library, a loader audit, a sanitizer's run-time), the module is
    // loaded program first.
    OwnLibrariesFirst,
};

// Loads the module `name` and returns its entry `symbol`. A module once loaded stays loaded.
ModuleEntry moduleEntry(const std::string& name, const char* symbol,
                        ModuleBinding binding = ModuleBinding::ProgramFirst);

// Whether the libraries that `preload` (LD_PRELOAD's value: paths apart by spaces or colons)
// puts before all others leave a module free to look in its own libraries first: none at all,
// or valgrind's own only, which put their functions in place by name in every library,
// whatever the library looks in first.
bool preloadAllowsOwnLibrariesFirst(std::string_view preload);

// The program's standard error stream, for a module loaded with its own libraries first: the
// program keeps its own copy of std::cerr (the standard library constructs that one), and the
// module would find the library's unused original before it.
std::ostream& programStandardError();

// The file names of the modules.
inline constexpr const char* windowModuleName = "raceexport-window.so";
inline constexpr const char* keyringModuleName = "raceexport-keyring.so";
inline constexpr const char* xlsxModuleName = "raceexport-xlsx.so";
