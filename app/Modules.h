#pragma once
// The parts of the program that are loaded only when they are needed: the window (with its
// toolkit), the desktop keyring's client and the xlsx writer (with libxlsxwriter). Each is a
// file in the program's private folder, found at a fixed place relative to the program file
// itself, never in the current folder or on a search path: "../lib/x86_64-linux-gnu/raceexport"
// from /usr/bin, and the same from build/app in the build.
#include <string>

// The full path of the module `name` ("raceexport-window.so").
std::string modulePath(const std::string& name);

// What loading a module gave: its entry, or none, and then whether only memory was short.
struct ModuleEntry {
    void* entry = nullptr;     // null: the module is missing or cannot be loaded
    bool outOfMemory = false;  // it could not be mapped for want of memory (or address space)
};

// Loads the module `name` and returns its entry `symbol`. A module once loaded stays loaded.
ModuleEntry moduleEntry(const std::string& name, const char* symbol);

// The file names of the modules.
inline constexpr const char* windowModuleName = "raceexport-window.so";
inline constexpr const char* keyringModuleName = "raceexport-keyring.so";
inline constexpr const char* xlsxModuleName = "raceexport-xlsx.so";
