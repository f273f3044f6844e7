#pragma once
// --set-password and --forget-password: the password stored or removed without a window, and
// where it is kept said on `out` (what went wrong on `errors`).
#include <ostream>

// Reads the new password from file descriptor `input` (app/PasswordPrompt.h) and stores it.
// Returns the exit status: 0 stored, 1 not.
int runSetPassword(int input, std::ostream& out, std::ostream& errors);

// Returns the exit status: 0 removed or nothing stored, 1 a place that holds it could not be
// changed.
int runForgetPassword(std::ostream& out, std::ostream& errors);
