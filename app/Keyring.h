#pragma once
// The database password in the desktop keyring (the Secret Service: GNOME Keyring, KWallet),
// service "raceexport", key "DatabasePassword". Each call waits for the keyring's answer, with
// the event loop running; it needs the application object.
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
// program goes on (the window's toolkit starts); readPassword() then waits for its answer. Only
// before the application object is made, while the process has one thread; otherwise nothing.
void startReadingPassword();
Outcome storePassword(const std::string& password);
// Done also when there was nothing to remove (the Secret Service does not tell).
Outcome removePassword();

}  // namespace keyring
