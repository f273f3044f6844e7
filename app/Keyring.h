#pragma once
// The database password in the desktop keyring (the Secret Service: GNOME Keyring, KWallet),
// service "raceexport", key "DatabasePassword". Each call waits for the keyring's answer. The
// keyring's client and its toolkit are in a module of their own (app/KeyringModule.h), loaded
// at the first call; a module that is missing or cannot be loaded is said in one line on the
// standard error, and the keyring is then unavailable.
#include <optional>
#include <string>

namespace keyring {

enum class Outcome {
    Done,         // read, stored or removed
    NotFound,     // the keyring answered, and holds no password of the program
    Unavailable,  // no session bus, no keyring service, a locked keyring that stayed locked…
};

struct ReadResult {
    Outcome outcome = Outcome::Unavailable;
    std::string password;  // UTF-8, when done
};

ReadResult readPassword();
// Starts the next readPassword()'s lookup now, in a child process, so that it runs while the
// program goes on (the window's toolkit loads and starts); readPassword() then waits for its
// answer. Only before the toolkit starts (its libraries may be mapped), while the process has
// one thread, and where a session bus may answer; otherwise nothing.
void startReadingPassword();
Outcome storePassword(const std::string& password);
// Done also when there was nothing to remove (the Secret Service does not tell).
Outcome removePassword();

// Ends what the module made for its calls in this process (its application object), if any.
void finish();

}  // namespace keyring
