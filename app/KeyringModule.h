#pragma once
// What the keyring's module (raceexport-keyring.so, app/KeyringModule.cpp) gives the program:
// the keyring's client and the toolkit it runs on, loaded only when the keyring is used.
#include <string>

namespace keyring {

struct ModuleCalls {
    // Each returns an Outcome (app/Keyring.h) as a number.
    int (*read)(std::string& password);
    int (*store)(const std::string& password);
    int (*remove)();
    // Ends the application object the module made for itself, if it made one.
    void (*finish)();
};

}  // namespace keyring

// The module's one entry, found by this name.
inline constexpr const char* keyringModuleEntry = "raceexport_keyring_calls";
