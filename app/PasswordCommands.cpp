/*
 * Carries out setting and forgetting the password through the password store, with success told on
 * `out` with status 0 and failure on `errors` with status 1.
 */
#include "app/PasswordCommands.h"

#include <unistd.h>

#include "app/AppTexts.h"
#include "app/PasswordPrompt.h"
#include "app/PasswordStore.h"

namespace {

// Each line of `text` as one line of `stream`; diagnostics with the program's prefix.
int say(std::ostream& stream, const std::string& text, bool diagnostic, int status) {
    std::size_t begin = 0;
    // With `<=`, an empty text still writes one line. "a\nb" starts lines at 0 and 2, then stops
    // at 4, past its size of 3.
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (diagnostic) stream << texts::diagnosticPrefix;
        stream << text.substr(begin, end - begin) << '\n';
        begin = end + 1;
    }
    stream.flush();
    return status;
}

}  // namespace

int runSetPassword(int input, std::ostream& out, std::ostream& errors) {
    NewPassword entered = readNewPassword(input, errors);
    if (!entered.read) return say(errors, std::string(entered.refusal), true, 1);
    const StoreResult result = saveSettings(entered.password);
    // Wiped as soon as the store returns, before anything is written, whether or not saving
    // worked.
    wipe(entered.password);
    return result.done ? say(out, result.text, false, 0) : say(errors, result.text, true, 1);
}

int runForgetPassword(std::ostream& out, std::ostream& errors) {
    const StoreResult result = forgetPassword();
    return result.done ? say(out, result.text, false, 0) : say(errors, result.text, true, 1);
}
