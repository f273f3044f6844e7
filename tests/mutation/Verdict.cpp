#include "mutation/Verdict.h"

#include <sstream>

namespace mutation {
namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool hasNonAscii(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Whether a damaged file may give this message: a damage or format message; a table the
// catalogue no longer names; the password message only where the stored password was changed;
// a column not found, or a name now in two tables, where characters of column names changed;
// a field that cannot be read as the query wants where a column's type changed (a column
// entry that still holds together is a column of the other type, as a good file may have).
bool fitsDamage(const std::string& text, const std::string& label, bool renamed) {
    return startsWith(text, "数据库文件已损坏") || startsWith(text, "不是 Jet 4.0 数据库文件") ||
           startsWith(text, "找不到表") ||
           (text == "数据库密码错误" && startsWith(label, "header.password")) ||
           (renamed &&
            (startsWith(text, "找不到字段") || text.find("不明确") != std::string::npos)) ||
           (startsWith(label, "column.type") && startsWith(text, "无法将字段"));
}

// Checks an item that ended in a message; the message goes to `verdict`.
void judgeMessage(const std::string& key, const std::string& outcome, const std::string& label,
                  bool renamed, Verdict& verdict) {
    const std::string text = outcome.substr(outcome.find(':') + 1);
    verdict.messages.push_back(text);
    ++verdict.errorItems;
    if (!hasNonAscii(text))
        verdict.problems.push_back("message not Chinese: " + key + " " + text);
    else if (!fitsDamage(text, label, renamed))
        verdict.problems.push_back("wrong message: " + key + " " + text);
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
    if (startsWith(open->second, "error:")) {
        judgeMessage("open", open->second, label, renamed, v);
        // Every export or scan of a file that does not open ends in that message.
        v.errorItems = 0;
        for (const auto& item : baseline)
            if (item.first != "RESULT" && item.first != "open") ++v.errorItems;
        return v;
    }
    for (const auto& [key, expected] : baseline) {
        if (key == "RESULT" || key == "open") continue;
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
