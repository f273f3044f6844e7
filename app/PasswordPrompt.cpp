/*
 * Takes a new password from a file descriptor and hands back either the password or the reason for
 * refusing it. isatty() picks the way: readLine() runs once for a pipe or a file, and up to twice
 * for a terminal, within the lifetime of an EchoOff, before the two lines are compared. EchoOff
 * and the handler restoreAndRaise() share the terminal state above them, in which echoOffInput is
 * -1 while there is nothing to put back, so only one EchoOff may exist at a time.
 */
#include "app/PasswordPrompt.h"

#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "app/AppTexts.h"

namespace {

// The longest password line taken.
constexpr std::size_t lineLimit = 1024;

// The terminal's settings while echo is off, to be put back by a signal too.
int echoOffInput = -1;
struct termios savedTerminal {};
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction savedActions[sizeof endingSignals / sizeof endingSignals[0]];

// The terminal is put back first, because the default action then ends the process. The raised
// signal is blocked while this handler runs and takes effect when it returns.
void restoreAndRaise(int signal) {
    if (echoOffInput >= 0) ::tcsetattr(echoOffInput, TCSAFLUSH, &savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Echo off on `input` for its lifetime (the line break still shows).
class EchoOff {
  public:
    explicit EchoOff(int input) {
        if (::tcgetattr(input, &savedTerminal) != 0) return;
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        // Set, like savedTerminal, before the handlers go in and echo goes off, so that a signal
        // arriving in between already finds what to restore.
        echoOffInput = input;
        struct sigaction action {};
        action.sa_handler = restoreAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(endingSignals); ++i)
            ::sigaction(endingSignals[i], &action, &savedActions[i]);
        if (::tcsetattr(input, TCSAFLUSH, &quiet) != 0) echoOffInput = -1;
    }
    ~EchoOff() {
        if (echoOffInput >= 0) ::tcsetattr(echoOffInput, TCSAFLUSH, &savedTerminal);
        echoOffInput = -1;
        for (std::size_t i = 0; i < std::size(endingSignals); ++i)
            ::sigaction(endingSignals[i], &savedActions[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

// One line from `input`, without its line break (and a carriage return before it); false when
// it is longer than lineLimit or nothing at all could be read.
bool readLine(int input, std::string& line) {
    line.clear();
    // Room for the longest line at once: a string that had to grow would leave pieces of the
    // password in freed memory.
    line.reserve(lineLimit + 1);
    bool gotAny = false;
    for (;;) {
        char c = 0;
        // One byte at a time, so that nothing past the line break is taken and the next call
        // starts at the next line.
        const ssize_t got = ::read(input, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        gotAny = true;
        if (c == '\n') break;
        // Tested after the line break: 1024 bytes and a break are accepted, a 1025th byte is
        // refused. A carriage return counts as one of them.
        if (line.size() == lineLimit) {
            wipe(line);
            line.assign(1, '\0');  // marks "too long" for the caller
            return false;
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return gotAny;
}

NewPassword refused(std::string_view why) {
    NewPassword result;
    result.refusal = why;
    return result;
}

}  // namespace

void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

NewPassword readNewPassword(int input, std::ostream& prompts) {
    NewPassword result;
    const auto lineTooLong = [](const std::string& line) {
        return line.size() == 1 && line[0] == '\0';
    };
    if (!::isatty(input)) {
        if (!readLine(input, result.password))
            return refused(lineTooLong(result.password) ? texts::passwordTooLong
                                                        : texts::noPasswordGiven);
        if (result.password.empty()) return refused(texts::noPasswordGiven);
        result.read = true;
        return result;
    }
    std::string again;
    {
        EchoOff quiet(input);
        prompts << texts::enterPassword << std::flush;
        const bool first = readLine(input, result.password);
        if (first && !result.password.empty()) {
            prompts << texts::enterPasswordAgain << std::flush;
            readLine(input, again);
        }
        if (!first && lineTooLong(result.password)) return refused(texts::passwordTooLong);
    }
    if (result.password.empty()) return refused(texts::noPasswordGiven);
    const bool same = again == result.password;
    wipe(again);
    if (!same) {
        wipe(result.password);
        return refused(texts::passwordsDiffer);
    }
    result.read = true;
    return result;
}
