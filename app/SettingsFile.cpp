/*
 * Reads, edits and replaces a small INI file that may hold a password. readSettingsFile() checks
 * the opened file, loads its bytes and lets parse() pick out the two known settings; withSetting()
 * makes a new text with one setting changed, and replaceSettingsFile() puts such a text in the old
 * file's place by a rename. Reading and editing share linesOf() and entryOf(), so both agree on
 * what a line is and which group it belongs to. The views these work with point into the file's
 * text, which must stay unchanged while they are in use.
 */
#include "app/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "app/AppTexts.h"
#include "app/VisibleText.h"

namespace {

constexpr std::string_view generalGroup = "General";
constexpr std::string_view passwordKey = "DatabasePassword";
constexpr std::string_view databaseFileKey = "DatabaseFile";

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// One line of the file, without its line break.
struct Line {
    // Offsets instead of a view, because withSetting() cuts the whole text at these places.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The break ends a line and does not start another: "a\nb\n" gives {0,1} and {2,3}, and an empty
// text gives no lines.
std::vector<Line> linesOf(const std::string& text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back({begin, end});
        begin = end + 1;
    }
    return lines;
}

// What a line is.
struct Entry {
    enum class Kind { Blank, Group, Value, Bad } kind = Kind::Blank;
    std::string_view name;   // the group's or the key's
    std::string_view value;  // as written, trimmed
};

Entry entryOf(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return {};
    if (line.front() == '[') {
        // A lone "[" fails here too, so the substr() below has at least the two brackets to take
        // off.
        if (line.back() != ']') return {Entry::Kind::Bad, {}, {}};
        return {Entry::Kind::Group, trimmed(line.substr(1, line.size() - 2)), {}};
    }
    // The first "=" divides, so "a=b=c" is the key "a" with the value "b=c". A line with nothing
    // before it, such as "=x", is malformed.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)).empty())
        return {Entry::Kind::Bad, {}, {}};
    return {Entry::Kind::Value, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

// The text a value stands for; none when it is malformed, with `why` saying how.
std::optional<std::string> decodedValue(std::string_view value, std::string_view& why) {
    if (value.empty() || value.front() != '"') {
        // A typed value as the toolkit writes one ("@Variant(…)", "@ByteArray(…)") is no text;
        // "@@" stands for one "@".
        if (value.size() > 1 && value.front() == '@') {
            // "@@home" stands for "@home". Only an "@" value with "(" in it and ")" at its end is
            // refused; a plain "@home" passes as it is.
            if (value[1] == '@') return std::string(value.substr(1));
            const std::size_t open = value.find('(');
            if (open != std::string_view::npos && value.back() == ')') {
                why = texts::settingsNotText;
                return std::nullopt;
            }
        }
        return std::string(value);
    }
    std::string text;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            // Only blanks may follow the closing quote, so a comment there makes the value
            // malformed: `"a" # note` is refused.
            if (!trimmed(value.substr(i + 1)).empty()) {
                why = texts::settingsTextAfterQuote;
                return std::nullopt;
            }
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash as the very last character leaves nothing to escape and no closing quote, so
        // it is reported as an unclosed quote.
        if (++i == value.size()) break;
        switch (value[i]) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            default:
                why = texts::settingsBadEscape;
                return std::nullopt;
        }
    }
    why = texts::settingsUnclosedQuote;
    return std::nullopt;
}

// Reads the lines into `content`; false (with the reason set) when one is malformed.
bool parse(SettingsFileContent& content) {
    const std::vector<Line> lines = linesOf(content.text);
    std::string_view group = generalGroup;
    const auto malformed = [&content](std::size_t line, std::string_view what) {
        // Lines are counted from 0 here and from 1 in the message.
        content.ignoredBecause = texts::settingsMalformedAt(line + 1, what);
        return false;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line(content.text.data() + lines[n].begin,
                                    lines[n].end - lines[n].begin);
        if (line.find('\0') != std::string_view::npos)
            return malformed(n, texts::settingsNulCharacter);
        const Entry entry = entryOf(line);
        // Judged before the group is looked at, so one malformed line in some other group makes
        // the whole file ignored.
        if (entry.kind == Entry::Kind::Bad) return malformed(n, texts::settingsNotASettingLine);
        if (entry.kind == Entry::Kind::Group) group = entry.name;
        if (entry.kind != Entry::Kind::Value || group != generalGroup) continue;
        // Points at the member the key belongs to, so that both settings go through the same
        // checks below; other keys of [General] are passed over.
        std::optional<std::string>* slot = entry.name == passwordKey       ? &content.password
                                           : entry.name == databaseFileKey ? &content.databaseFile
                                                                           : nullptr;
        if (slot == nullptr) continue;
        // A slot that holds an empty text is filled as well, so `DatabaseFile=` followed by a
        // second DatabaseFile line counts as repeated.
        if (*slot) return malformed(n, texts::settingRepeated(entry.name));
        std::string_view why;
        *slot = decodedValue(entry.value, why);
        if (!*slot) return malformed(n, why);
        // The check is for the password alone; the database file's path may hold other bytes.
        if (slot == &content.password && !isWellFormedUtf8(**slot))
            return malformed(n, texts::settingsNotUtf8);
    }
    return true;
}

SettingsFileContent ignored(std::string_view because) {
    SettingsFileContent content;
    content.state = SettingsFileContent::State::Ignored;
    content.ignoredBecause = std::string(because);
    return content;
}

// Closes a file descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

SettingsFileContent readSettingsFile(const std::string& path) {
    Descriptor file;
    // Without blocking, so that a FIFO in its place cannot hold the program up.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (file.fd < 0) {
        // No file is an ordinary case, not an ignored one: the state stays NoFile, and a first
        // save may then create it.
        if (errno == ENOENT) return {};
        // A file that cannot even be opened: say what it is where that can be seen.
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return ignored(texts::settingsNotAFile);
        return ignored(texts::settingsUnreadable);
    }
    // Asked of the open descriptor and not of the path, so that the checks below concern the very
    // file that is read, even if the path is given to another meanwhile.
    if (::fstat(file.fd, &status) != 0) return ignored(texts::settingsUnreadable);
    if (!S_ISREG(status.st_mode)) return ignored(texts::settingsNotAFile);
    // As ssh does with its own files: another user's file is not trusted, whatever it holds.
    if (status.st_uid != ::geteuid()) return ignored(texts::settingsOtherOwner);
    if (status.st_size > settingsFileLimit) return ignored(texts::settingsTooLarge);

    SettingsFileContent content;
    // One byte more than the limit, so that a file too large shows itself: 65536 bytes are
    // accepted, and a 65537th makes the length exceed the limit. A single read may return less
    // than asked, hence the loop until end of file.
    content.text.resize(static_cast<std::size_t>(settingsFileLimit) + 1);
    std::size_t length = 0;
    while (length < content.text.size()) {
        const ssize_t got =
            ::read(file.fd, content.text.data() + length, content.text.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ignored(texts::settingsUnreadable);
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    // It may have grown since it was looked at.
    if (length > static_cast<std::size_t>(settingsFileLimit))
        return ignored(texts::settingsTooLarge);
    content.text.resize(length);
    // parse() may have filled in one setting before it met the malformed line, so the values and
    // the text are cleared and no half-read content gets out.
    if (!parse(content)) {
        content.state = SettingsFileContent::State::Ignored;
        content.password.reset();
        content.databaseFile.reset();
        content.text.clear();
        return content;
    }
    // Tested after parsing, so that openToOthers is set only for a well-formed text that can be
    // written back. The password stays filled in too; callers must go by `state` before they use
    // it. Mode 0640 is caught here, 0700 is not.
    if ((status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        // Its lines are kept, so that writing the file anew (mode 0600) keeps them too.
        content.state = SettingsFileContent::State::Ignored;
        content.ignoredBecause = std::string(texts::settingsOpenToOthers);
        content.openToOthers = true;
        return content;
    }
    content.state = SettingsFileContent::State::Read;
    return content;
}

namespace {

// `value` in double quotes, with the quote, the backslash and line breaks escaped.
std::string quoted(const std::string& value) {
    std::string text = "\"";
    // The reverse of decodedValue(): `a"b\` becomes `"a\"b\\"`. With line breaks escaped, a value
    // cannot spill into a second line and be taken for another setting. A tab is written as it is,
    // which decodedValue() takes as well as `\t`.
    for (const char c : value) {
        switch (c) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            default:
                text += c;
        }
    }
    return text + "\"";
}

}  // namespace

// Replaces the first line that sets `key` in [General], or adds one where there is none. Comments,
// other groups and the order of lines are kept, since the result is pieced together from slices of
// `text`.
std::string withSetting(const std::string& text, const std::string& key,
                        const std::optional<std::string>& value) {
    const std::vector<Line> lines = linesOf(text);
    const std::string line = value ? key + "=" + quoted(*value) + "\n" : std::string();
    std::string_view group = generalGroup;
    std::optional<std::size_t> generalHeaderEnd;
    for (const Line& at : lines) {
        const Entry entry = entryOf(std::string_view(text).substr(at.begin, at.end - at.begin));
        if (entry.kind == Entry::Kind::Group) {
            group = entry.name;
            if (group == generalGroup && !generalHeaderEnd) generalHeaderEnd = at.end;
        }
        if (entry.kind == Entry::Kind::Value && group == generalGroup && entry.name == key) {
            // The last line may lack its break; at.end + 1 would then lie past the text, where
            // substr() throws. For removal `line` is empty, so the old line goes together with its
            // break.
            const std::size_t next = std::min(at.end + 1, text.size());
            return text.substr(0, at.begin) + line + text.substr(next);
        }
    }
    // Nothing to remove gives back an equal text, by which the caller can tell that no write is
    // needed.
    if (!value) return text;
    // Right below the first [General] header, so that the new line belongs to that group whatever
    // groups follow.
    if (generalHeaderEnd) {
        const std::size_t next = std::min(*generalHeaderEnd + 1, text.size());
        std::string before = text.substr(0, next);
        // The header may be the last line and have no break; the setting would otherwise be joined
        // to it.
        if (before.back() != '\n') before += '\n';
        return before + line + text.substr(next);
    }
    // At the top, because at the end the line could fall into another group. Keys that stood
    // before any group now follow the [General] header and so keep their meaning.
    return "[General]\n" + line + (text.empty() ? "" : "\n") + text;
}

namespace {

// Makes the folders of `folder` that are missing, each with mode 0700.
bool makeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the root's slash: "/home/u/.config" makes "/home",
    // "/home/u" and then the whole path, for which find() gives npos. Folders that exist already
    // answer EEXIST and keep their mode.
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) return true;
    }
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure as well, or the loop might never end.
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string replaceSettingsFile(const std::string& local, const std::string& text) {
    const std::size_t slash = local.rfind('/');
    const std::string folder =
        slash == std::string::npos || slash == 0 ? "/" : local.substr(0, slash);
    if (!makeFolders(folder)) return std::string(texts::settingsFolderNotMade);
    // In the target's own folder, because rename() cannot move a file to another file system and
    // within one it swaps the file in a single step. mkostemp() writes the name it chose over the
    // X's, so `temporary` must be used afterwards as it left it.
    std::string temporary = folder + "/.raceexport.conf.XXXXXX";
    Descriptor file;
    file.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file.fd < 0) return std::string(texts::settingsNotWritten);
    // The order matters: the mode is set before the password is written, and the data is synced
    // before the rename, so that a crash cannot leave the final name on a file without its
    // contents.
    bool written = ::fchmod(file.fd, 0600) == 0 && writeAll(file.fd, text) && ::fsync(file.fd) == 0;
    // close() stands first so that it runs even after a failed write, and its own failure counts,
    // since some file systems report write errors only then.
    written = ::close(file.fd) == 0 && written;
    // Already closed: the destructor must not close a number that may since belong to another
    // file.
    file.fd = -1;
    if (!written || ::rename(temporary.c_str(), local.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::string(texts::settingsNotWritten);
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is in place by
    // now, so a failure here is not reported.
    Descriptor directory;
    directory.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory.fd >= 0) ::fsync(directory.fd);
    return {};
}
