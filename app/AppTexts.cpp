/*
 * Words the program's messages by joining fixed UTF-8 pieces with the paths, names and numbers the
 * caller passes in. Most of the functions here return a new string through join, and the small
 * helpers in the unnamed namespaces hold an opening that several messages share, so a caller
 * supplies only the rest. Command-line errors take a second path: a factory such as invalidRace
 * builds an AppError, whose constructor calls appErrorText to turn code and arguments into text.
 * Nothing here changes shared state, so the functions can be called in any order.
 */
#include "app/AppTexts.h"

#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/ExportKinds.h"

namespace texts {
namespace {

// The parts joined.
std::string join(std::initializer_list<std::string_view> parts) {
    // The parts are views and are copied here, during the call. That is why callers may pass
    // temporaries such as std::to_string(line) in the braces: these live until the caller's whole
    // expression ends.
    std::string text;
    for (const std::string_view part : parts) text += part;
    return text;
}

// What a text about the settings file begins with, and what a repeated name is followed by.
constexpr std::string_view settingsFile = "设置文件 ";
// The leading space belongs to the text, since settingRepeated and optionProblem both put it
// straight after a name.
constexpr std::string_view repeated = " 重复";

}  // namespace

std::string settingsIgnored(std::string_view path, std::string_view because) {
    // A reason equal to settingsOpenToOthers gives "设置文件 PATH 可被其他用户读写,已忽略 (请执行 chmod 600)"; other
    // reasons end at "已忽略".
    std::string text = join({settingsFile, path, " ", because, ",已忽略"});
    // This compares the characters, not the address, so a copy of settingsOpenToOthers also
    // matches. A reason with anything added to it would lose the chmod hint.
    if (because == settingsOpenToOthers) text += " (请执行 chmod 600)";
    return text;
}

std::string settingsMalformedAt(std::size_t line, std::string_view what) {
    return join({settingsMalformed, " (第 ", std::to_string(line), " 行: ", what, ")"});
}

std::string settingRepeated(std::string_view key) { return join({key, repeated}); }

namespace {

// "文件 NAME 正被其他程序打开 (" followed by `why`.
std::string fileInUse(std::string_view name, std::initializer_list<std::string_view> why) {
    // The bracket opened here is left open: each caller's `why` has to close it.
    return join({"文件 ", name, " 正被其他程序打开 ("}) + join(why);
}

}  // namespace

std::string fileInUseLockFile(std::string_view name, std::string_view lockFile) {
    // The closing bracket sits in the middle of the last part, because the advice about deleting
    // the lock file follows outside the brackets.
    return fileInUse(name, {"锁文件 ", lockFile, ");没有程序打开它时,可以删除这个锁文件"});
}

std::string fileInUseProcess(std::string_view name, long process) {
    return fileInUse(name, {"进程 ", std::to_string(process), " 锁住了它)"});
}

std::string fileInUseLocked(std::string_view name) { return fileInUse(name, {"它被锁住了)"}); }

std::string displayUnreachable(std::string_view display) {
    // `display` goes between the brackets unchanged, so the caller passes the whole wording, such
    // as "DISPLAY=:59", and not just the value.
    return join({"无法连接图形显示 (", display,
                 "),无法打开窗口。不用窗口导出请用 --kind,详见 raceexport --help"});
}

namespace {

// "程序的组件 PATH 缺失或无法载入,".
std::string moduleMissing(std::string_view path) {
    // The text ends in a comma and is no full sentence; each caller adds what cannot be done
    // without the component.
    return join({"程序的组件 ", path, " 缺失或无法载入,"});
}

}  // namespace

std::string windowModuleMissing(std::string_view path) {
    return moduleMissing(path) +
           "无法打开窗口,请重新安装 raceexport。不用窗口导出请用 --kind,详见 raceexport --help";
}

std::string keyringModuleMissing(std::string_view path) {
    // keyringUnavailable is a string_view, which operator+ does not join to a std::string here,
    // hence the explicit conversion.
    return moduleMissing(path) + std::string(keyringUnavailable);
}

std::string xlsxModuleMissing(std::string_view path) {
    return moduleMissing(path) +
           "无法写出 xlsx 文件,请重新安装 raceexport。xls 和 csv 文件仍可导出";
}

std::string viaWinePrefix(std::string_view dataSource, std::string_view localPath) {
    // The data source comes first as it was given, then the local path in brackets, so a reader
    // sees both names of the same file.
    return join({dataSource, " (本机路径 ", localPath, ")"});
}

std::string lookupStopped(std::string_view reached, bool reachedIsFolder,
                          std::string_view missing) {
    // The text starts with a comma because it continues another message. With "/srv/data", a
    // folder, and "rova.mdb" it gives ",查找止于 /srv/data,其中没有 rova.mdb". When `reached` is not a
    // folder, `missing` is not used at all.
    return join({",查找止于 ", reached}) +
           (reachedIsFolder ? join({",其中没有 ", missing}) : std::string(",它不是文件夹"));
}

std::string passwordWrong(std::string_view settingsPath) {
    return join({"数据库密码错误 (密码取自设置文件 ", settingsPath, ")"});
}

namespace {

// What a missing password's texts begin with.
constexpr std::string_view databaseHasPassword = "数据库设有密码,但";

// "数据库设有密码,但没有设置密码 (设置文件 PATH" followed by `rest`.
std::string noPasswordSet(std::string_view settingsPath, std::string_view rest) {
    // Leaves its bracket open, as fileInUse does: `rest` starts with a space, since it follows the
    // path directly, and ends with the closing bracket.
    return join({databaseHasPassword, "没有设置密码 (设置文件 ", settingsPath, rest});
}

}  // namespace

std::string passwordButSettingsIgnored(std::string_view ignored) {
    // `ignored` is expected to be a finished text from settingsIgnored, which starts with "设置文件"
    // and so reads on after "但".
    return join({databaseHasPassword, ignored});
}

std::string passwordButNoSettingsFile(std::string_view settingsPath) {
    return noPasswordSet(settingsPath, " 不存在)");
}

std::string passwordButNoKey(std::string_view settingsPath) {
    return noPasswordSet(settingsPath, " 中没有 DatabasePassword)");
}

std::string passwordButEmptyKey(std::string_view settingsPath) {
    return noPasswordSet(settingsPath, " 中的 DatabasePassword 为空)");
}

// Starts with a semicolon, so it is meant to be appended to a message that has already said
// something else.
std::string alsoSettingsIgnored(std::string_view ignored) { return join({";另外,", ignored}); }

// The const object is visible to other source files only because the header declares it extern;
// without that declaration a namespace-level const would stay private to this one.
const std::string_view passwordSavedInKeyring = "数据库密码已保存在密钥环中 (服务 raceexport)";

std::string passwordSavedInFile(std::string_view settingsPath) {
    // The reason comes first: this text is for the case where the settings file took the password
    // because the keyring could not.
    return join(
        {keyringUnavailable, ",数据库密码已保存在设置文件 ", settingsPath, " 中 (只有你能读写)"});
}

std::string passwordNotSaved(std::string_view settingsPath, std::string_view because) {
    // Names both places that failed: the keyring with its fixed text, then the settings file with
    // `because`, for example settingsNotWritten.
    return join(
        {"数据库密码没有保存: ", keyringUnavailable, ",设置文件 ", settingsPath, " ", because});
}

std::string passwordRemovedFromFile(std::string_view settingsPath) {
    return join({"已从设置文件 ", settingsPath, " 中删除数据库密码"});
}

std::string passwordNotRemovedFromFile(std::string_view settingsPath, std::string_view because) {
    // Has the same opening as settingsIgnored and settingsNotSaved; only the ending tells what did
    // not happen, here that the password is still in the file.
    return join({settingsFile, settingsPath, " ", because, ",其中的密码没有删除"});
}

std::string settingsNotSaved(std::string_view settingsPath, std::string_view because) {
    return join({settingsFile, settingsPath, " ", because, ",没有写入"});
}

std::string passwordStoredInFile(std::string_view settingsPath) {
    return join({"已在设置文件 ", settingsPath, " 中保存了密码;不填则保留"});
}

std::string databaseOpened(std::size_t tables) {
    return join({"数据库已打开,共有 ", std::to_string(tables), " 个表"});
}

// Each line ends in a line break, which both users of this text rely on: helpText puts helpBody
// straight after it and usageErrorText puts seeHelp there.
const std::string_view usage =
    "用法: raceexport [--database 文件]\n"
    "      raceexport --kind 类型 [--race 编号] [--batch 批次] [--format 格式] --output 文件\n"
    "                 [--database 文件]\n"
    "      raceexport --setup | --set-password | --forget-password\n";

namespace {

// The export kinds for --kind's help: "0 训放成绩  1 比赛成绩  2 交鸽资料", three to a line, each
// line indented under the option's text.
std::string kindLines() {
    // With seven kinds the lines would hold indexes 0 to 2, 3 to 5, and 6 alone. An empty table
    // gives an empty string.
    constexpr std::size_t perLine = 3;
    const std::vector<data::connection::ExportKind>& kinds = data::connection::exportKinds();
    std::string lines;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The first kind of a line gets the indent that lines it up under the option's text; the
        // others get two spaces as a gap.
        lines += i % perLine == 0 ? "                   " : "  ";
        lines += join({std::to_string(kinds[i].index), " ", kinds[i].commandName});
        // The second condition ends a last line that is not full. With exactly six kinds both
        // conditions hold at index 5, and still only one break is added.
        if (i % perLine == perLine - 1 || i + 1 == kinds.size()) lines += "\n";
    }
    return lines;
}

}  // namespace

std::string helpBody() {
    // Begins with a line break to leave an empty line after the usage text. Button, label and
    // result texts are inserted from their constants, and the kinds from their table, so the help
    // follows when those change. The ranges 0–10000 and 1–3 are written out and must agree with
    // the checks in parseCommandLine. raceLabel.substr(1) drops the single space that label starts
    // with.
    return join(
        {"\n"
         "不带 --kind 时打开窗口。带 --kind 时不打开窗口 (也不需要显示器),\n"
         "直接导出一个列表,与在窗口中按\"",
         exportButton,
         "\"写出的文件完全相同 (--format 选了 xlsx 或 csv 时除外)。\n"
         "\n"
         "选项:\n"
         "  --database 文件  打开这个数据库文件 (任意路径),而不是 Wine 前缀中的\n"
         "                   ",
         data::connection::builtInDataSource,
         "\n"
         "  --kind 类型      要导出的列表: 0–",
         std::to_string(data::connection::exportKinds().size() - 1),
         " 或列表名称\n",
         kindLines(),
         "  --race 编号      ",
         raceLabel.substr(1),
         ", 0–10000 (默认 0)\n"
         "  --batch 批次     ",
         batchLabel,
         ", 1–3 (默认 1)\n"
         "  --output 文件    ",
         fileLabel,
         " 按原样使用,不会自动加上 .xls\n"
         "  --format 格式    xls (默认,与窗口写出的相同)、xlsx 或 csv;xlsx 和 csv 保留\n"
         "                   全部汉字和生僻字,多数表格软件都能直接打开 (csv 为带 BOM 的 UTF-8)\n"
         "  --setup          打开\"",
         setupCaption,
         "\"对话框: 数据库文件和密码\n"
         "  --set-password   设置数据库密码: 在终端上输入两次 (不显示),\n"
         "                   或从标准输入读一行 (用于脚本)\n"
         "  --forget-password 删除保存的数据库密码\n"
         "  --help           显示本帮助后退出\n"
         "  --version        显示版本后退出\n"
         "\n"
         "数据库密码保存在桌面的密钥环中 (服务 raceexport);没有密钥环时 (例如通过 ssh\n"
         "登录的服务器) 保存在设置文件 ~/.config/raceexport/raceexport.conf 中的\n"
         "DatabasePassword。密码不能在命令行上给出。设置文件中的 DatabaseFile\n"
         "是默认的数据库文件,--database 优先于它。\n"
         "\n"
         "退出状态:\n"
         "  0  ",
         exported,
         ";密码已保存或已删除\n"
         "  1  ",
         noRows,
         " (不写文件);密码没有保存;设置对话框被取消\n"
         "  2  用法错误,或没有图形显示而无法打开窗口\n"
         "  3  ",
         cannotOpenDatabase,
         ",或查询、导出失败\n"
         "\n"
         "例如: raceexport --database ~/俱乐部/rova.mdb --kind 1 --race 3 --output "
         "第3场.xls\n"});
}

namespace {

// "选项 OPTION" followed by `what`.
std::string optionProblem(std::string_view option, std::string_view what) {
    // `what` follows the option directly, so it has to bring its own leading space, as `repeated`
    // does.
    return join({"选项 ", option, what});
}

}  // namespace

std::string appErrorText(AppErrorCode code, const std::vector<std::string>& arguments) {
    // An index past the end gives an empty view, so an error made with too few arguments yields a
    // text with a gap instead of reading outside the vector. The views point into `arguments`,
    // which outlives this call.
    const auto argument = [&arguments](std::size_t i) -> std::string_view {
        return i < arguments.size() ? std::string_view(arguments[i]) : std::string_view();
    };
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added code that has no text.
    switch (code) {
        case AppErrorCode::OptionTakesNoValue:
            return optionProblem(argument(0), " 不带值");
        case AppErrorCode::OptionNeedsValue:
            return optionProblem(argument(0), " 缺少值");
        case AppErrorCode::OptionRepeated:
            return optionProblem(argument(0), repeated);
        case AppErrorCode::UnknownOption:
            return join({"未知选项 ", argument(0)});
        case AppErrorCode::ExtraArgument:
            return join({"多余的参数 ", argument(0)});
        case AppErrorCode::EmptyDatabaseOption:
            return "--database 的值不能为空";
        case AppErrorCode::OptionsNeedKind:
            return "--race、--batch、--format 和 --output 只能与 --kind 一起使用";
        case AppErrorCode::InvalidKind:
            // The positions must match the order in which invalidKind fills them: the value, the
            // last index, the names.
            return join({"--kind 的值无效: ", argument(0), " (应为 0–", argument(1), " 或 ",
                         argument(2), ")"});
        case AppErrorCode::InvalidRace:
            return join({"--race 的值无效: ", argument(0), " (应为 0–10000)"});
        case AppErrorCode::InvalidBatch:
            return join({"--batch 的值无效: ", argument(0), " (应为 1–3)"});
        case AppErrorCode::InvalidFormat:
            return join({"--format 的值无效: ", argument(0), " (应为 xls、xlsx 或 csv)"});
        case AppErrorCode::OutputMissing:
            return "缺少 --output";
        case AppErrorCode::SetupOptionsAlone:
            return "--setup、--set-password 和 --forget-password 只能单独使用";
        case AppErrorCode::PasswordNotAnArgument:
            return "--setup、--set-password 和 --forget-password 不带参数;密码从终端或标准输入读取";
        case AppErrorCode::NoFileName:
            break;
    }
    // Reached for NoFileName, and it also gives a value outside the enum a defined result.
    return std::string(noFileName);
}

namespace {

AppError withArgument(AppErrorCode code, std::string_view argument) {
    // Copies the argument, so the AppError owns its text and may outlive the string the view came
    // from.
    return AppError(code, {std::string(argument)});
}

}  // namespace

AppError optionTakesNoValue(std::string_view option) {
    return withArgument(AppErrorCode::OptionTakesNoValue, option);
}

AppError optionNeedsValue(std::string_view option) {
    return withArgument(AppErrorCode::OptionNeedsValue, option);
}

AppError optionRepeated(std::string_view option) {
    return withArgument(AppErrorCode::OptionRepeated, option);
}

AppError unknownOption(std::string_view option) {
    return withArgument(AppErrorCode::UnknownOption, option);
}

AppError extraArgument(std::string_view argument) {
    return withArgument(AppErrorCode::ExtraArgument, argument);
}

AppError emptyDatabaseOption() { return AppError(AppErrorCode::EmptyDatabaseOption); }

AppError optionsNeedKind() { return AppError(AppErrorCode::OptionsNeedKind); }

AppError invalidKind(std::string_view value, int lastIndex, std::string_view kindNames) {
    // For the value "9" and a last index of 6 the text begins "--kind 的值无效: 9 (应为 0–6 或 ".
    return AppError(AppErrorCode::InvalidKind,
                    {std::string(value), std::to_string(lastIndex), std::string(kindNames)});
}

AppError invalidRace(std::string_view value) {
    // The value is kept as typed, not as a number, because it may not be one. The allowed range is
    // part of the wording in appErrorText.
    return withArgument(AppErrorCode::InvalidRace, value);
}

AppError invalidBatch(std::string_view value) {
    return withArgument(AppErrorCode::InvalidBatch, value);
}

AppError invalidFormat(std::string_view value) {
    return withArgument(AppErrorCode::InvalidFormat, value);
}

AppError outputMissing() { return AppError(AppErrorCode::OutputMissing); }

AppError blankFileName() { return AppError(AppErrorCode::NoFileName); }

AppError setupOptionsAlone() { return AppError(AppErrorCode::SetupOptionsAlone); }

AppError passwordNotAnArgument() { return AppError(AppErrorCode::PasswordNotAnArgument); }

}  // namespace texts
