#pragma once
// What the window's module (raceexport-window.so, app/WindowModule.cpp) gives the program: the
// application object, the window or the set-up dialog, and the toolkit they run on, loaded only
// when a window is asked for.

struct WindowCalls {
    // Starts the toolkit (its messages quieted first) and shows the window Form1 until it closes,
    // or with `setup` the set-up dialog alone; returns the exit status. `program` is the
    // program's name as started (argv[0]).
    int (*run)(char* program, bool setup);
};

// The module's one entry, found by this name.
inline constexpr const char* windowModuleEntry = "raceexport_window_calls";
