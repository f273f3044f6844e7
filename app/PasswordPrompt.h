#pragma once
// Reading a new database password for --set-password: from a terminal, twice and without echo;
// from anything else, one line, for scripts. Never from the command line.
#include <ostream>
#include <string>
#include <string_view>

struct NewPassword {
    bool read = false;
    std::string password;      // UTF-8, without the line break
    std::string_view refusal;  // when not read: why (a text of the catalogue)
};

// Reads from the file descriptor `input`; the prompts go to `prompts`. Echo is switched back on
// also when a signal ends the program while it is off.
NewPassword readNewPassword(int input, std::ostream& prompts);

// Overwrites `text` before it goes.
void wipe(std::string& text);
