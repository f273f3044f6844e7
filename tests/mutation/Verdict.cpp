#include "mutation/Verdict.h"

#include <sstream>

#include "mutation/OutcomeCode.h"

namespace mutation {
namespace {

using data::errors::ErrorCode;

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool hasNonAscii(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

bool is(const std::string& code, ErrorCode expected) { return code == outcomeCode(expected); }

// Whether a damaged file may give an error of this code: damage or a file of another format;
// a table the catalogue no longer names; a password wrong or missing only where the stored
// password was changed; a column not found, or a name now in two tables, where characters of
// column names changed; a field that cannot be read as the query wants where a column's type
// changed (a column entry that still holds together is a column of the other type, as a good
// file may have).
bool fitsDamage(const std::string& code, const std::string& label, bool renamed) {
    return is(code, ErrorCode::Damaged) || is(code, ErrorCode::NotJet4Folder) ||
           is(code, ErrorCode::NotJet4NotRegularFile) || is(code, ErrorCode::NotJet4EmptyFile) ||
           is(code, ErrorCode::NotJet4UnknownFormat) || is(code, ErrorCode::NotJet4Ace) ||
           is(code, ErrorCode::NotJet4Jet3) || is(code, ErrorCode::UnknownTable) ||
           ((is(code, ErrorCode::WrongPassword) || is(code, ErrorCode::PasswordMissing)) &&
            startsWith(label, "header.password")) ||
           (renamed &&
            (is(code, ErrorCode::UnknownColumn) || is(code, ErrorCode::AmbiguousColumn))) ||
           (startsWith(label, "column.type") && is(code, ErrorCode::CannotAccessField));
}

// The code of an "error:CODE:TEXT" outcome.
std::string codeOf(const std::string& outcome) {
    const std::size_t start = outcome.find(':') + 1;
    return outcome.substr(start, outcome.find(':', start) - start);
}

// The text of an "error:CODE:TEXT" outcome.
std::string textOf(const std::string& outcome) {
    return outcome.substr(outcome.find(':', outcome.find(':') + 1) + 1);
}

// Damages that no engine could have written and that the open must name as damage, never as a
// table it cannot find: a table renamed to another's name, a catalog row without a name or with
// a control character in it or of an object type Jet has not, an impossible creation date.
bool onlyDamageFits(const std::string& label) {
    return startsWith(label, "catalogue.rename") || startsWith(label, "catalogue.name") ||
           startsWith(label, "catalogue.type=unknown") || startsWith(label, "header.created=");
}

// Whether the error fits what the variant changed; see fitsDamage and onlyDamageFits. A table
// is found by its name whatever its catalog flags hold: flags alone never end in a message.
// A version byte is never taken for an ACE file's, whose signature differs.
bool fits(const std::string& code, const std::string& label, bool renamed) {
    if (startsWith(label, "catalogue.flags")) return false;
    if (startsWith(label, "header.version") && is(code, ErrorCode::NotJet4Ace)) return false;
    if (onlyDamageFits(label)) return is(code, ErrorCode::Damaged);
    return fitsDamage(code, label, renamed);
}

// Checks an item that ended in a message; the message goes to `verdict`.
void judgeMessage(const std::string& key, const std::string& outcome, const std::string& label,
                  bool renamed, Verdict& verdict) {
    const std::string text = textOf(outcome);
    verdict.messages.push_back(text);
    ++verdict.errorItems;
    if (!hasNonAscii(text))
        verdict.problems.push_back("message not Chinese: " + key + " " + text);
    else if (!fits(codeOf(outcome), label, renamed))
        verdict.problems.push_back("wrong message: " + key + " " + text);
}

// Checks that the cause the connection reported for a failed open, which the diagnostics line
// states, is the code of the error the open raised; and that an open that succeeded reported
// none.
void judgeStatedCause(const std::map<std::string, std::string>& items, Verdict& verdict) {
    const auto open = items.find("open");
    const auto cause = items.find("cause");
    const bool failed = startsWith(open->second, "error:");
    if (!failed) {
        if (cause != items.end())
            verdict.problems.push_back("stated cause: " + cause->second +
                                       " for an open that "
                                       "succeeded");
        return;
    }
    if (cause == items.end())
        verdict.problems.push_back("stated cause: none for " + codeOf(open->second));
    else if (cause->second != codeOf(open->second))
        verdict.problems.push_back("stated cause: " + cause->second + ", the open's " +
                                   codeOf(open->second));
}

}  // namespace

std::map<std::string, std::string> parseResult(const std::string& output) {
    std::map<std::string, std::string> items;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!startsWith(line, "RESULT")) continue;
        std::istringstream fields(line);
        std::string item;
        std::getline(fields, item, '\t');
        while (std::getline(fields, item, '\t')) {
            const std::size_t colon = item.find(':');
            if (colon == std::string::npos) continue;
            items[item.substr(0, colon)] = item.substr(colon + 1);
        }
        items["RESULT"] = "";
    }
    return items;
}

Verdict judge(const std::map<std::string, std::string>& baseline, const RunRecord& run,
              const std::string& label, bool otherOutputAllowed, bool renamed,
              const std::string& password) {
    Verdict v;
    if (run.end.timedOut) v.problems.push_back("time-out");
    if (run.end.signalled && !run.end.timedOut)
        v.problems.push_back("signal " + std::to_string(run.end.signal));
    if (run.sanitizerReport) v.problems.push_back("sanitizer report");
    if (!run.end.signalled && run.end.exitCode != 0 && !run.sanitizerReport)
        v.problems.push_back("exit code " + std::to_string(run.end.exitCode));
    if (run.databaseChanged) v.problems.push_back("database file changed");
    if (!password.empty() && (run.output.find(password) != std::string::npos ||
                              run.errors.find(password) != std::string::npos))
        v.problems.push_back("password in the output");
    if (!v.problems.empty()) return v;

    const std::map<std::string, std::string> items = parseResult(run.output);
    if (items.count("RESULT") == 0) {
        v.problems.push_back("no verdict line");
        return v;
    }
    const auto open = items.find("open");
    if (open == items.end()) {
        v.problems.push_back("no open outcome");
        return v;
    }
    judgeStatedCause(items, v);
    if (startsWith(open->second, "error:")) {
        judgeMessage("open", open->second, label, renamed, v);
        // Every export or scan of a file that does not open ends in that message.
        v.errorItems = 0;
        for (const auto& item : baseline)
            if (item.first != "RESULT" && item.first != "open" && item.first != "cause")
                ++v.errorItems;
        return v;
    }
    for (const auto& [key, expected] : baseline) {
        if (key == "RESULT" || key == "open" || key == "cause") continue;
        const auto found = items.find(key);
        // A table the damaged catalogue no longer lists: the program says it cannot find it.
        if (found == items.end()) {
            ++v.errorItems;
            continue;
        }
        const std::string& got = found->second;
        if (startsWith(got, "error:")) {
            judgeMessage(key, got, label, renamed, v);
        } else if (startsWith(got, "exception:")) {
            v.problems.push_back("foreign exception: " + key + " " + got);
        } else if (got == expected) {
            ++v.identicalItems;
        } else if (otherOutputAllowed) {
            ++v.changedDataItems;
        } else {
            v.problems.push_back("wrong success: " + key + " " + got + " (undamaged " + expected +
                                 ")");
        }
    }
    return v;
}

}  // namespace mutation
