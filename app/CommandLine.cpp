/*
 * Turns the program's arguments into one CommandLine that says what to do, or holds the error to
 * show. It works in two passes: readOptions collects the options as raw text and notes the first
 * problem, then parseCommandLine decides which mode wins and checks the values. The split matters
 * because help, version and the password options take precedence over problems found earlier in
 * the line. The remaining functions build the help, version and usage error texts from the wording
 * in texts.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/AppTexts.h"
#include "app/VisibleText.h"
#include "data/connection/ExportKinds.h"

namespace {

// A whole number of decimal digits within `low`..`high`; none otherwise.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    // Signs, blanks and an empty text are refused, so "-1" and "+3" give none, while "007" gives
    // 7. At most nine digits are let through, which keeps the value within a 32-bit int, since the
    // result of atoi is undefined beyond its range.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::atoi(text.c_str());
    if (value < low || value > high) return std::nullopt;
    return value;
}

// An export kind by its index or its name.
std::optional<int> kindOf(const std::string& text) {
    const std::vector<data::connection::ExportKind>& kinds = data::connection::exportKinds();
    // The index is tried first. A number outside the table is not refused yet but compared with
    // the names below, and only then gives none.
    if (const std::optional<int> index = numberIn(text, 0, static_cast<int>(kinds.size()) - 1))
        return index;
    for (const data::connection::ExportKind& kind : kinds)
        if (kind.commandName == text) return kind.index;
    return std::nullopt;
}

// The file format named by --format.
std::optional<worksheet::OutputFormat> formatOf(const std::string& text) {
    // The comparison is exact, so "XLS" is not accepted.
    if (text == "xls") return worksheet::OutputFormat::Xls;
    if (text == "xlsx") return worksheet::OutputFormat::Xlsx;
    if (text == "csv") return worksheet::OutputFormat::Csv;
    return std::nullopt;
}

// `path` as an absolute path: relative ones are taken from the current folder.
std::string absolute(const std::string& path) {
    // An empty path would come out as the current folder with a slash; parseCommandLine refuses an
    // empty --database before it calls this.
    if (!path.empty() && path.front() == '/') return path;
    std::string folder(PATH_MAX, '\0');
    // If the current folder cannot be determined, for instance because it was deleted, the path
    // stays relative as given.
    if (::getcwd(folder.data(), folder.size()) == nullptr) return path;
    // Cuts the buffer at the terminating null that getcwd wrote; otherwise the rest of the
    // PATH_MAX filler would end up in the middle of the path.
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    // Only the root folder ends in a slash: "/" and "a.mdb" give "/a.mdb", while "/srv" and
    // "a.mdb" give "/srv/a.mdb".
    return folder + (folder.back() == '/' ? "" : "/") + path;
}

CommandLine usageError(texts::AppError error) {
    // Starts from a fresh object, so values accepted before the error was found are not passed on
    // with it.
    CommandLine command;
    command.mode = CommandLine::Mode::UsageError;
    command.error = std::move(error);
    return command;
}

}  // namespace

const std::vector<std::string>& exportKindNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names are in the table's order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const data::connection::ExportKind& kind : data::connection::exportKinds())
            list.emplace_back(kind.commandName);
        return list;
    }();
    return names;
}

namespace {

// The options as given, before their values are checked.
struct GivenOptions {
    // An empty optional means the option was not given, which differs from an option given with an
    // empty value, as in "--database=".
    std::optional<std::string> kind, race, batch, output, format, database;
    bool help = false;
    bool version = false;
    std::optional<CommandLine::Mode> passwordMode;  // --setup, --set-password, --forget-password
    bool passwordModeRepeated = false;
    std::optional<texts::AppError> problem;  // the first thing wrong with them
};

std::optional<CommandLine::Mode> passwordModeOf(const std::string& name) {
    if (name == "--setup") return CommandLine::Mode::Setup;
    if (name == "--set-password") return CommandLine::Mode::SetPassword;
    if (name == "--forget-password") return CommandLine::Mode::ForgetPassword;
    return std::nullopt;
}

GivenOptions readOptions(const std::vector<std::string>& arguments) {
    GivenOptions given;
    const auto fail = [&given](texts::AppError error) {
        // Keeps the first problem only, but reading goes on, so that a later --help or
        // --set-password is still noticed.
        if (!given.problem) given.problem = std::move(error);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string name = argument;
        std::optional<std::string> value;
        // Only arguments starting with "--" are split, and at the first equals sign:
        // "--output=a=b.xls" gives the name "--output" and the value "a=b.xls".
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--help" || name == "--version") {
            if (value)
                fail(texts::optionTakesNoValue(name));
            else
                (name == "--help" ? given.help : given.version) = true;
            continue;
        }
        if (const std::optional<CommandLine::Mode> mode = passwordModeOf(name)) {
            // The mode is recorded below even when a value was attached, because parseCommandLine
            // needs it to replace this problem with a text that repeats nothing typed.
            if (value) fail(texts::optionTakesNoValue(name));
            // Counts any second option of this group, the same one or another, so "--setup
            // --set-password" is also marked as repeated.
            if (given.passwordMode)
                given.passwordModeRepeated = true;
            else
                given.passwordMode = mode;
            continue;
        }
        // Points at the member that will receive the value, so the code for a missing or repeated
        // value is written once for all six options.
        std::optional<std::string>* slot = nullptr;
        if (name == "--kind")
            slot = &given.kind;
        else if (name == "--race")
            slot = &given.race;
        else if (name == "--batch")
            slot = &given.batch;
        else if (name == "--output")
            slot = &given.output;
        else if (name == "--format")
            slot = &given.format;
        else if (name == "--database")
            slot = &given.database;
        if (slot == nullptr) {
            // An unknown option is reported by its name without the value after "=", an extra
            // argument in full.
            fail(argument.rfind("-", 0) == 0 ? texts::unknownOption(name)
                                             : texts::extraArgument(argument));
            continue;
        }
        if (!value) {
            // A desktop launcher drops the file of "--database %f" when it has none to give:
            // the option alone is the window on the built-in place.
            if (arguments.size() == 1 && name == "--database") continue;
            if (i + 1 >= arguments.size()) {
                fail(texts::optionNeedsValue(name));
                continue;
            }
            // The next argument is taken whatever it looks like: "--output --kind" sets the output
            // to "--kind". Advancing i keeps it from being read again as an option.
            value = arguments[++i];
        }
        // The first value stays when an option is repeated; the second has already been consumed,
        // so it is not reported as an extra argument.
        if (*slot)
            fail(texts::optionRepeated(name));
        else
            *slot = std::move(value);
    }
    return given;
}

// "训放成绩、比赛成绩、…".
std::string kindNameList() {
    std::string list;
    for (const std::string& name : exportKindNames())
        list += (list.empty() ? std::string() : std::string(texts::kindNameSeparator)) + name;
    return list;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    const GivenOptions given = readOptions(arguments);
    CommandLine command;
    // Comes before the check for problems, so "--help --nonsense" still shows the help. With both
    // options given, help wins over version.
    if (given.help || given.version) {
        command.mode = given.help ? CommandLine::Mode::Help : CommandLine::Mode::Version;
        return command;
    }
    if (given.passwordMode) {
        // Whatever else was given may be the password itself: it is not repeated.
        if (given.problem) return usageError(texts::passwordNotAnArgument());
        // These modes stand alone, so even a valid --database beside them is refused.
        if (given.passwordModeRepeated || given.kind || given.race || given.batch || given.output ||
            given.format || given.database)
            return usageError(texts::setupOptionsAlone());
        command.mode = *given.passwordMode;
        return command;
    }
    if (given.problem) return usageError(*given.problem);
    // Checked before --kind because the option applies to the window as well as to an export.
    if (given.database) {
        if (given.database->empty()) return usageError(texts::emptyDatabaseOption());
        command.database = absolute(*given.database);
    }
    if (!given.kind) {
        // These four options have a meaning only for an export. Without them the command is
        // returned with the mode it was created with.
        if (given.race || given.batch || given.output || given.format)
            return usageError(texts::optionsNeedKind());
        return command;
    }
    command.mode = CommandLine::Mode::Export;
    const std::optional<int> kindIndex = kindOf(*given.kind);
    if (!kindIndex)
        return usageError(texts::invalidKind(
            *given.kind, static_cast<int>(data::connection::exportKinds().size()) - 1,
            kindNameList()));
    command.kind = *kindIndex;
    if (given.race) {
        const std::optional<int> number = numberIn(*given.race, 0, 10000);
        if (!number) return usageError(texts::invalidRace(*given.race));
        command.race = *number;
    }
    if (given.batch) {
        const std::optional<int> number = numberIn(*given.batch, 1, 3);
        if (!number) return usageError(texts::invalidBatch(*given.batch));
        // Typed as 1 to 3 but stored as 0 to 2, the item order of texts::batches: "--batch 2"
        // becomes 1.
        command.batch = *number - 1;
    }
    if (given.format) {
        const std::optional<worksheet::OutputFormat> format = formatOf(*given.format);
        if (!format) return usageError(texts::invalidFormat(*given.format));
        command.format = *format;
    }
    // Comes after the value checks, so a wrong kind, race, batch or format is reported before a
    // missing output.
    if (!given.output) return usageError(texts::outputMissing());
    // The window refuses a name of nothing but spaces and control characters in the same words.
    if (std::all_of(given.output->begin(), given.output->end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return usageError(texts::blankFileName());
    // The check above also catches an empty name, for which all_of is true. It compares unsigned
    // values because UTF-8 bytes over 127 can be negative as char, and a name written wholly in
    // Chinese would then pass for blank. Unlike the database, the output path is not made
    // absolute.
    command.output = *given.output;
    return command;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

std::string helpText() { return std::string(texts::usage) + texts::helpBody(); }

std::string versionText() {
    return std::string(texts::programName) + " " + RACEEXPORT_VERSION + "\n";
}

std::string usageErrorText(const texts::AppError& error) {
    // Only the error's text goes through visibleText, as it is the part that can contain what was
    // typed.
    return std::string(texts::diagnosticPrefix) + visibleText(error.text()) + "\n" +
           std::string(texts::usage) + std::string(texts::seeHelp);
}
