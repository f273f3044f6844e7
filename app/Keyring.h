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
// When the answer of a lookup started ahead is wanted: once the window's toolkit has started,
// or as soon as the command line's query has run.
enum class Wanted { Later, Soon };
// Starts the next readPassword()'s lookup now, in a child process, so that it runs while the
// program goes on (the window's toolkit loads and starts, the command line's query runs);
// readPassword() then waits for its answer. A lookup wanted later runs at a lower priority
// than the program; one wanted soon at the same, on the other cores the program may use. Only
// before the toolkit starts (its libraries may be mapped), while the process has one thread, and
// where a session bus may answer; otherwise nothing.
void startReadingPassword(Wanted wanted = Wanted::Later);
// Whether a lookup started ahead awaits readPassword().
bool readingPassword();
// Ends a lookup started ahead whose answer will not be asked for (its caller leaves on an error
// before it reads the password): its child is stopped and reaped and its pipe closed at once.
// Nothing when none awaits.
void stopReadingPassword();
// Calls stopReadingPassword() when it goes, for a caller that may leave on an error before it
// reads the password (on its way out otherwise, the lookup has been read).
class LookupStop {
  public:
    LookupStop() = default;
    ~LookupStop() { stopReadingPassword(); }
    LookupStop(const LookupStop&) = delete;
    LookupStop& operator=(const LookupStop&) = delete;
};
Outcome storePassword(const std::string& password);
// Done also when there was nothing to remove (the Secret Service does not tell).
Outcome removePassword();

// Ends what the module made for its calls in this process (its application object), if any.
void finish();

}  // namespace keyring
