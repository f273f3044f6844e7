#pragma once
// What an error says to the user, in the window's error box and on the command line alike.
#include <exception>
#include <string>

// The text an error carries (UTF-8 for the program's own errors), the quoted names in it shown
// by visibleText(); "内存不足" when memory ran out; "未知错误" for one that is not a
// std::exception or is one of the standard library's own, whose text is not for the user.
std::string errorText(std::exception_ptr error);

// The error's text as the generic error box shows it: a "." appended when its last character
// sorts after ".".
std::string errorBoxLine(const std::string& message);

// The diagnostic line that goes to the standard error beside the error's message, or empty:
// for an output file that another program has open, the lock file that keeps it or the process.
std::string errorDiagnosticLine(std::exception_ptr error);
