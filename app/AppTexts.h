#pragma once
// Every text the program shows of its own, in the window, its boxes, on the command line and in
// its diagnostic lines, worded once (UTF-8). Nothing else in app/ writes a user-visible text;
// the export kinds' captions and names come from their table (data/connection/ExportKinds.h).
#include <string>
#include <string_view>
#include <vector>

namespace texts {

// --- The window and its controls ---

inline constexpr std::string_view windowCaption = "EXCEL格式导出工具9-4-21";
// The window's font family, as the layout names it.
inline constexpr std::string_view windowFontFamily = "宋体";
inline constexpr std::string_view kindGroupCaption = "导出类型选择";
inline constexpr std::string_view raceLabel = " 赛事编号选择";
inline constexpr std::string_view batchLabel = "赛鸽批次选择";
// The batches, in item order 0 to 2.
inline constexpr std::string_view batches[] = {"1", "2", "3"};
inline constexpr std::string_view fileLabel = "文件保存为:";
inline constexpr std::string_view chooseFileButton = "……";
inline constexpr std::string_view exportButton = "导数据";
inline constexpr std::string_view exitButton = "退出";
// The save dialog's one filter; the dialog shows only its description, "EXCEL文件".
inline constexpr std::string_view worksheetFilter = "EXCEL文件 (*.xls)";

// --- The program's own messages (boxes in the window, lines on the command line) ---

inline constexpr std::string_view messageCaption = "系统提示";
inline constexpr std::string_view databaseMissing = "数据库不存在,无法进行数据操作";
inline constexpr std::string_view noFileName = "请输入你要保存的文件名!";
inline constexpr std::string_view exported = "文件转存成功!";
inline constexpr std::string_view noRows = "当前没有数据可供导出";
// The generic error text for an error that carries none, or only the standard library's.
inline constexpr std::string_view unknownError = "未知错误";
// The program ran out of memory; the old output file is kept.
inline constexpr std::string_view outOfMemory = "内存不足";
// Why an output file that another program has open was kept: "文件 NAME 正被其他程序打开
// (锁文件 LOCK …)", "… (进程 PID 锁住了它)" or "… (它被锁住了)".
std::string fileInUseLockFile(std::string_view name, std::string_view lockFile);
std::string fileInUseProcess(std::string_view name, long process);
std::string fileInUseLocked(std::string_view name);

// --- Diagnostic lines on the standard error ---

// What every diagnostic line begins with.
inline constexpr std::string_view diagnosticPrefix = "raceexport: ";

// Why a settings file was not read.
inline constexpr std::string_view settingsOpenToOthers = "可被其他用户读写";
inline constexpr std::string_view settingsNotAFile = "不是普通文件";
inline constexpr std::string_view settingsUnreadable = "无法读取";
inline constexpr std::string_view settingsMalformed = "格式错误";
inline constexpr std::string_view settingsOtherOwner = "属于其他用户";
inline constexpr std::string_view settingsTooLarge = "超过 64 KiB";
// "格式错误 (第 LINE 行: WHAT)", WHAT one of the texts below.
std::string settingsMalformedAt(std::size_t line, std::string_view what);
inline constexpr std::string_view settingsNotASettingLine = "不是 键=值 或 [组] 的形式";
inline constexpr std::string_view settingsUnclosedQuote = "引号不成对";
inline constexpr std::string_view settingsTextAfterQuote = "引号后还有文字";
inline constexpr std::string_view settingsBadEscape = "无效的转义";
inline constexpr std::string_view settingsNotText = "不是文字";
inline constexpr std::string_view settingsNulCharacter = "含有空字符";
inline constexpr std::string_view settingsNotUtf8 = "不是 UTF-8 文字";
// "KEY 重复".
std::string settingRepeated(std::string_view key);
// Why the settings file could not be written.
inline constexpr std::string_view settingsFolderNotMade = "所在的文件夹无法创建";
inline constexpr std::string_view settingsNotWritten = "无法写入";
// "设置文件 PATH BECAUSE,已忽略", with the chmod hint for a file open to others.
std::string settingsIgnored(std::string_view path, std::string_view because);

// The parts of the line that says why the database did not open.
inline constexpr std::string_view cannotOpenDatabase = "无法打开数据库";
inline constexpr std::string_view connectionFailed = "连接失败";
inline constexpr std::string_view fileNotFound = "文件不存在";
// "DATA SOURCE (本机路径 LOCAL)".
std::string viaWinePrefix(std::string_view dataSource, std::string_view localPath);
// ",查找止于 REACHED" and ",其中没有 MISSING" or ",它不是文件夹".
std::string lookupStopped(std::string_view reached, bool reachedIsFolder, std::string_view missing);
// "数据库密码错误 (密码取自设置文件 PATH)".
std::string passwordWrong(std::string_view settingsPath);
// The same for a password from the keyring, and for one typed into the set-up dialog.
inline constexpr std::string_view passwordWrongFromKeyring = "数据库密码错误 (密码取自密钥环)";
inline constexpr std::string_view passwordWrongTyped = "数据库密码错误";
// "数据库设有密码,但" followed by the ignored settings file's text.
std::string passwordButSettingsIgnored(std::string_view ignored);
// "数据库设有密码,但没有设置密码 (设置文件 PATH 不存在)", "... 中没有 DatabasePassword)"
// or "... 中的 DatabasePassword 为空)".
std::string passwordButNoSettingsFile(std::string_view settingsPath);
std::string passwordButNoKey(std::string_view settingsPath);
std::string passwordButEmptyKey(std::string_view settingsPath);
// ";另外," followed by the ignored settings file's text.
std::string alsoSettingsIgnored(std::string_view ignored);

// --- Where the password is kept: the keyring, else the settings file ---

// "数据库密码已保存在密钥环中 (服务 raceexport)".
extern const std::string_view passwordSavedInKeyring;
// "密钥环不可用,数据库密码已保存在设置文件 PATH 中 (只有你能读写)".
std::string passwordSavedInFile(std::string_view settingsPath);
// "数据库密码没有保存: 密钥环不可用,设置文件 PATH BECAUSE".
std::string passwordNotSaved(std::string_view settingsPath, std::string_view because);
// What --forget-password found and removed.
inline constexpr std::string_view passwordRemovedFromKeyring = "已从密钥环中删除数据库密码";
std::string passwordRemovedFromFile(std::string_view settingsPath);
inline constexpr std::string_view noPasswordStored = "没有保存的数据库密码";
inline constexpr std::string_view keyringUnavailable = "密钥环不可用";
// "设置文件 PATH BECAUSE,其中的密码没有删除".
std::string passwordNotRemovedFromFile(std::string_view settingsPath, std::string_view because);
// "设置文件 PATH BECAUSE,没有写入".
std::string settingsNotSaved(std::string_view settingsPath, std::string_view because);

// --set-password on a terminal, and what it refuses.
inline constexpr std::string_view enterPassword = "请输入数据库密码: ";
inline constexpr std::string_view enterPasswordAgain = "请再输入一次: ";
inline constexpr std::string_view passwordsDiffer = "两次输入的密码不一致,没有保存";
inline constexpr std::string_view noPasswordGiven = "没有输入密码,没有保存";
inline constexpr std::string_view passwordTooLong = "密码太长,没有保存";

// --- The set-up dialog ---

inline constexpr std::string_view setupCaption = "数据库和密码设置";
inline constexpr std::string_view databaseFileLabel = "数据库文件:";
inline constexpr std::string_view browseButton = "浏览…";
inline constexpr std::string_view passwordLabel = "密码:";
inline constexpr std::string_view testButton = "测试";
inline constexpr std::string_view saveButton = "保存";
inline constexpr std::string_view cancelButton = "取消";
inline constexpr std::string_view databaseFilter = "数据库文件 (*.mdb)";
// The note under an empty password field while a password is stored.
inline constexpr std::string_view passwordStoredInKeyring = "已在密钥环中保存了密码;不填则保留";
std::string passwordStoredInFile(std::string_view settingsPath);
// "数据库已打开,共有 N 个表".
std::string databaseOpened(std::size_t tables);
// The line above the fields when the dialog opens at a first start.
inline constexpr std::string_view firstStart = "首次启动:数据库没有打开,请设置数据库文件和密码。";

// --- The command line ---

// The window asked for where there is no display to show it on.
inline constexpr std::string_view noDisplay =
    "没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY 都未设置),无法打开窗口。"
    "不用窗口导出请用 --kind,详见 raceexport --help";
// The window asked for on a display (or platform) that cannot be reached; `display` names it,
// e.g. "DISPLAY=:59".
std::string displayUnreachable(std::string_view display);
// A part of the program installed beside it (the window's, the keyring's, the xlsx writer's: a
// file of its private folder, named by `path`) that is missing or cannot be loaded:
// "程序的组件 PATH 缺失或无法载入," followed by what cannot be done without it.
std::string windowModuleMissing(std::string_view path);
std::string keyringModuleMissing(std::string_view path);
std::string xlsxModuleMissing(std::string_view path);

inline constexpr std::string_view programName = "raceexport";
// The usage lines, each ending in a line break.
extern const std::string_view usage;
// The help text after the usage lines.
std::string helpBody();
// "详见 raceexport --help", ending in a line break.
inline constexpr std::string_view seeHelp = "详见 raceexport --help\n";
// The separator between the kind names in a list of them.
inline constexpr std::string_view kindNameSeparator = "、";

// --- The program's own errors: what is wrong with a command line ---

// The code of each; its text is worded by appErrorText.
enum class AppErrorCode {
    OptionTakesNoValue,   // "选项 OPTION 不带值"; argument: the option
    OptionNeedsValue,     // "选项 OPTION 缺少值"; argument: the option
    OptionRepeated,       // "选项 OPTION 重复"; argument: the option
    UnknownOption,        // "未知选项 OPTION"; argument: the option
    ExtraArgument,        // "多余的参数 ARGUMENT"; argument: the argument
    EmptyDatabaseOption,  // "--database 的值不能为空"
    OptionsNeedKind,  // "--race、--batch、--format 和 --output 只能与 --kind 一起使用"
    InvalidKind,  // "--kind 的值无效: VALUE (应为 0–LAST 或 NAMES)"; arguments: those three
    InvalidRace,   // "--race 的值无效: VALUE (应为 0–10000)"; argument: the value
    InvalidBatch,  // "--batch 的值无效: VALUE (应为 1–3)"; argument: the value
    InvalidFormat,  // "--format 的值无效: VALUE (应为 xls、xlsx 或 csv)"; argument: the value
    OutputMissing,      // "缺少 --output"
    SetupOptionsAlone,  // "--setup、--set-password 和 --forget-password 只能单独使用"
    // Said in place of what was given with them, which may be the password itself.
    PasswordNotAnArgument,  // "--setup、--set-password 和 --forget-password 不带参数;…"
    NoFileName,             // the window's own text for a file name of nothing but blanks
};

// The text of `code` with its arguments (as AppErrorCode lists them; missing ones are empty).
std::string appErrorText(AppErrorCode code, const std::vector<std::string>& arguments = {});

// One of the program's own errors: its code, the arguments its text names, and that text.
class AppError {
  public:
    explicit AppError(AppErrorCode code, std::vector<std::string> arguments = {})
        : code_(code), arguments_(std::move(arguments)), text_(appErrorText(code_, arguments_)) {}

    AppErrorCode code() const { return code_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::string& text() const { return text_; }

  private:
    AppErrorCode code_;
    std::vector<std::string> arguments_;
    std::string text_;
};

AppError optionTakesNoValue(std::string_view option);
AppError optionNeedsValue(std::string_view option);
AppError optionRepeated(std::string_view option);
AppError unknownOption(std::string_view option);
AppError extraArgument(std::string_view argument);
AppError emptyDatabaseOption();
AppError optionsNeedKind();
AppError invalidKind(std::string_view value, int lastIndex, std::string_view kindNames);
AppError invalidRace(std::string_view value);
AppError invalidBatch(std::string_view value);
AppError invalidFormat(std::string_view value);
AppError outputMissing();
AppError blankFileName();
AppError setupOptionsAlone();
AppError passwordNotAnArgument();

}  // namespace texts
