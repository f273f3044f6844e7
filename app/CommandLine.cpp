#include "app/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

const char* const kProgram = "raceexport";

const char* const kUsage =
    "用法: raceexport [--database 文件]\n"
    "      raceexport --kind 类型 [--race 编号] [--batch 批次] --output 文件 [--database 文件]\n";

// A whole number of decimal digits within `low`..`high`; none otherwise.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::atoi(text.c_str());
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<int> kindOf(const std::string& text) {
    if (const std::optional<int> index = numberIn(text, 0, 5)) return index;
    const std::vector<std::string>& names = exportKindNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<int>(i);
    return std::nullopt;
}

// `path` as an absolute path: relative ones are taken from the current folder.
std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return path;
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder + (folder.back() == '/' ? "" : "/") + path;
}

CommandLine usageError(std::string error) {
    CommandLine command;
    command.mode = CommandLine::Mode::UsageError;
    command.error = std::move(error);
    return command;
}

}  // namespace

const std::vector<std::string>& exportKindNames() {
    static const std::vector<std::string> names = {"训放成绩", "比赛成绩", "交鸽资料",
                                                   "赛鸽资料", "鸽主资料", "关赛成绩"};
    return names;
}

namespace {

// The options as given, before their values are checked.
struct GivenOptions {
    std::optional<std::string> kind, race, batch, output, database;
    bool help = false;
    bool version = false;
    std::optional<std::string> problem;  // the first thing wrong with them
};

GivenOptions readOptions(const std::vector<std::string>& arguments) {
    GivenOptions given;
    const auto fail = [&given](std::string text) {
        if (!given.problem) given.problem = std::move(text);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--help" || name == "--version") {
            if (value)
                fail("选项 " + name + " 不带值");
            else
                (name == "--help" ? given.help : given.version) = true;
            continue;
        }
        std::optional<std::string>* slot = nullptr;
        if (name == "--kind")
            slot = &given.kind;
        else if (name == "--race")
            slot = &given.race;
        else if (name == "--batch")
            slot = &given.batch;
        else if (name == "--output")
            slot = &given.output;
        else if (name == "--database")
            slot = &given.database;
        if (slot == nullptr) {
            fail(argument.rfind("-", 0) == 0 ? "未知选项 " + name : "多余的参数 " + argument);
            continue;
        }
        if (!value) {
            // A desktop launcher drops the file of "--database %f" when it has none to give:
            // the option alone is the window on the built-in place.
            if (arguments.size() == 1 && name == "--database") continue;
            if (i + 1 >= arguments.size()) {
                fail("选项 " + name + " 缺少值");
                continue;
            }
            value = arguments[++i];
        }
        if (*slot)
            fail("选项 " + name + " 重复");
        else
            *slot = std::move(value);
    }
    return given;
}

// "训放成绩、比赛成绩、…".
std::string kindNameList() {
    std::string list;
    for (const std::string& name : exportKindNames()) list += (list.empty() ? "" : "、") + name;
    return list;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    const GivenOptions given = readOptions(arguments);
    CommandLine command;
    if (given.help || given.version) {
        command.mode = given.help ? CommandLine::Mode::Help : CommandLine::Mode::Version;
        return command;
    }
    if (given.problem) return usageError(*given.problem);
    if (given.database) {
        if (given.database->empty()) return usageError("--database 的值不能为空");
        command.database = absolute(*given.database);
    }
    if (!given.kind) {
        if (given.race || given.batch || given.output)
            return usageError("--race、--batch 和 --output 只能与 --kind 一起使用");
        return command;
    }
    command.mode = CommandLine::Mode::Export;
    const std::optional<int> kindIndex = kindOf(*given.kind);
    if (!kindIndex)
        return usageError("--kind 的值无效: " + *given.kind + " (应为 0–5 或 " + kindNameList() +
                          ")");
    command.kind = *kindIndex;
    if (given.race) {
        const std::optional<int> number = numberIn(*given.race, 0, 10000);
        if (!number) return usageError("--race 的值无效: " + *given.race + " (应为 0–10000)");
        command.race = *number;
    }
    if (given.batch) {
        const std::optional<int> number = numberIn(*given.batch, 1, 3);
        if (!number) return usageError("--batch 的值无效: " + *given.batch + " (应为 1–3)");
        command.batch = *number - 1;
    }
    if (!given.output) return usageError("缺少 --output");
    // The window refuses a name of nothing but spaces and control characters in the same words.
    if (std::all_of(given.output->begin(), given.output->end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return usageError("请输入你要保存的文件名!");
    command.output = *given.output;
    return command;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

std::string helpText() {
    return std::string(kUsage) +
           "\n"
           "不带 --kind 时打开窗口。带 --kind 时不打开窗口 (也不需要显示器),\n"
           "直接导出一个列表,与在窗口中按\"导数据\"写出的文件完全相同。\n"
           "\n"
           "选项:\n"
           "  --database 文件  打开这个数据库文件 (任意路径),而不是 Wine 前缀中的\n"
           "                   c:\\program files\\zelt\\data\\rova.mdb\n"
           "  --kind 类型      要导出的列表: 0–5 或列表名称\n"
           "                   0 训放成绩  1 比赛成绩  2 交鸽资料\n"
           "                   3 赛鸽资料  4 鸽主资料  5 关赛成绩\n"
           "  --race 编号      赛事编号选择, 0–10000 (默认 0)\n"
           "  --batch 批次     赛鸽批次选择, 1–3 (默认 1)\n"
           "  --output 文件    文件保存为: 按原样使用,不会自动加上 .xls\n"
           "  --help           显示本帮助后退出\n"
           "  --version        显示版本后退出\n"
           "\n"
           "数据库密码取自设置文件 ~/.config/raceexport/raceexport.conf 中的\n"
           "DatabasePassword,不能在命令行上给出。\n"
           "\n"
           "退出状态:\n"
           "  0  文件转存成功!\n"
           "  1  当前没有数据可供导出 (不写文件)\n"
           "  2  用法错误\n"
           "  3  无法打开数据库,或查询、导出失败\n"
           "\n"
           "例如: raceexport --database ~/俱乐部/rova.mdb --kind 1 --race 3 --output 第3场.xls\n";
}

std::string versionText() { return std::string(kProgram) + " " + RACEEXPORT_VERSION + "\n"; }

std::string usageErrorText(const std::string& error) {
    return std::string(kProgram) + ": " + error + "\n" + kUsage + "详见 raceexport --help\n";
}
