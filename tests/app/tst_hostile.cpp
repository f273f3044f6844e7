// Hostile and unlucky starts of the program, one table: the output named after the database, links
// planted in shared folders, odd files as the database, signals in the middle of an export,
// files that other programs hold open, an unreachable display, a password that a path holds,
// control characters in names, too little memory. Each case gives its messages, how the program
// ended, and proves the old output file and the database byte for byte as they were.
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/VisibleText.h"
#include "support/Files.h"
#include "support/FixturePasswords.h"
#include "support/Fixtures.h"
#include "support/RecordLockHolder.h"

using testsupport::fixturePath;
using testsupport::readWholeFile;
using testsupport::sharedPath;
using testsupport::writeWholeFile;

namespace {

using Clock = std::chrono::steady_clock;

// Compared byte for byte after a run. It begins with neither the worksheet's bytes 09 08 nor the
// "PK" of an xlsx, so a replaced file cannot pass for the old one.
const QByteArray oldBytes = "the old worksheet, which must stay as it is";

// How one run of the program ended.
struct Ending {
    bool finished = false;  // false: it did not end in time and was killed
    // Stays at -1 when a signal ended the run, so it cannot be mistaken for one of the exit
    // statuses the cases expect (0, 2, 3).
    int status = -1;        // exit status, when it exited
    int signal = 0;         // the signal that ended it, when one did
    QByteArray err;
    pid_t pid = 0;

    // One closing newline is taken off before the split, so "a\nb\n" gives two lines and not a
    // third empty one. Empty text gives an empty list, where split() would give a list holding one
    // empty string; a silent run can thus be compared with QStringList().
    QStringList errLines() const {
        QString text = QString::fromUtf8(err);
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
};

// What a run may do while it runs: send a signal once the hidden file of `output` exists, or
// once `after` has passed.
struct Interference {
    // Zero means that no signal is sent, whatever the other fields say.
    int signal = 0;
    // When this is set, `after` is not looked at: the hidden file alone decides the moment.
    QString hiddenBeside;  // the output whose hidden file starts the signal
    std::chrono::milliseconds after{0};
    // Runs in the test's own process on each turn of the wait loop, before the signal is
    // considered. It has to be quick, because reading the error pipe and checking the time limit
    // wait for it.
    std::function<void(pid_t)> whileRunning;  // called again and again while it runs
    // Takes effect through `signal`: that signal is set to SIG_IGN before execve, which keeps
    // ignored signals ignored in the new program.
    bool ignoredAtStart = false;  // the program starts with the signal ignored, as under nohup
};

// Looks beside the output for names made of a dot, the output's name, a dot and anything more: for
// old.xls, ".old.xls.x1" counts and ".~lock.old.xls#" does not. The name goes into a wildcard
// pattern, so an output name with * or ? would match more than itself. The folder is read anew at
// each call, which lets the wait loop in runProgram poll with it.
bool hiddenFileOf(const QString& output) {
    const QFileInfo info(output);
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({QLatin1Char('.') + info.fileName() + ".*"},
                                             QDir::Files | QDir::Hidden | QDir::System);
    return !names.isEmpty();
}

// Runs the program as a shell would start it (every signal at its default, none blocked), with
// `environment`, an address-space limit when `memoryLimit` is given, and waits for it to end.
Ending runProgram(const QStringList& arguments, const QStringList& environment,
                  const Interference& interference = {}, std::optional<rlim_t> memoryLimit = {},
                  std::chrono::seconds limit = std::chrono::seconds(120),
                  const QByteArray& program = RACEEXPORT_PROGRAM) {
    // Returned as it stands when the pipe cannot be made: `finished` is false, so the caller's
    // first check fails.
    Ending ending;
    int errPipe[2];
    // Close-on-exec keeps both pipe ends out of the started program. The copy that dup2 makes on
    // descriptor 2 does not carry the flag, so standard error alone stays connected to the pipe.
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return ending;
    // These arrays own the bytes that argv and envp point into, so they are filled completely
    // before any pointer is taken and must live until the fork. Doing this work before the fork
    // leaves the child with little more than system calls to make.
    std::vector<QByteArray> argBytes{program};
    for (const QString& a : arguments) argBytes.push_back(QFile::encodeName(a));
    std::vector<QByteArray> envBytes;
    for (const QString& e : environment) envBytes.push_back(e.toUtf8());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    // execve finds the end of both lists by a null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // execve resets caught signals to their default but leaves ignored ones ignored, so a test
        // run started under nohup would otherwise pass its ignored SIGHUP on. For SIGKILL and
        // SIGSTOP the call fails, which does no harm.
        for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
        // Must come after the loop, which would set the signal back to its default.
        if (interference.ignoredAtStart) ::signal(interference.signal, SIG_IGN);
        // The mask of blocked signals also survives execve; a signal blocked in the test would
        // never reach the program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Core dumps are allowed as far as the system permits, so that noCoreDump can watch the
        // program turn them off itself. Raising a hard limit needs privilege; without it the call
        // fails and the inherited limits stay.
        const struct rlimit anyCore { RLIM_INFINITY, RLIM_INFINITY };
        ::setrlimit(RLIMIT_CORE, &anyCore);
        // Set in the child, so the test's own process is not limited. The value is in bytes, and
        // soft and hard limit are the same, so an ordinary user's program cannot raise it again.
        if (memoryLimit) {
            const struct rlimit memory { *memoryLimit, *memoryLimit };
            ::setrlimit(RLIMIT_AS, &memory);
        }
        // Input and output go to /dev/null; what the tests judge is the standard error. Should
        // execve fail, the child leaves with 127, a status no case expects, and by _exit, so that
        // the exit handlers copied from the test process do not run.
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(errPipe[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    // The parent has just closed its copy of the write end. While it held one, read() could never
    // report the end of the stream and each run would last until its time limit.
    ending.pid = pid;
    const auto start = Clock::now();
    bool sent = false;
    // Each turn waits up to 2 ms for error output, then calls the watcher, then considers the
    // signal, then the time limit. The loop ends when the error pipe is closed at its far end, or
    // when the limit has passed and the program is killed.
    for (;;) {
        struct pollfd p {
            errPipe[0], POLLIN, 0
        };
        ::poll(&p, 1, 2);
        // A closed pipe may be reported as POLLHUP without POLLIN. Both lead to read(), whose
        // result 0 is the regular way out of the loop; a failed read (-1) is passed over and tried
        // again on the next turn.
        if (p.revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
            if (n > 0) ending.err.append(buffer, static_cast<int>(n));
            if (n == 0) break;
        }
        if (interference.whileRunning) interference.whileRunning(pid);
        // `sent` turns true when kill() succeeds, so the signal is delivered once and a failed
        // attempt is repeated on the next turn. With a hidden file to wait for, the 2 ms polling
        // lets the signal arrive while the new file is being written; otherwise it goes out once
        // `after` has passed, for example 4000 ms from the start.
        if (interference.signal != 0 && !sent) {
            const bool now = interference.hiddenBeside.isEmpty()
                                 ? Clock::now() - start >= interference.after
                                 : hiddenFileOf(interference.hiddenBeside);
            if (now) sent = ::kill(pid, interference.signal) == 0;
        }
        // The kill is needed before waitpid below, which would otherwise wait as long as the
        // program hangs.
        if (Clock::now() - start > limit) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(errPipe[0]);
    int wait = 0;
    // Collects the child, so no zombie is left, and starts again when a signal to the test
    // interrupts the wait.
    while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    // The clock is read again here. After a kill for lateness the time is already past the limit,
    // so this gives false, although `signal` below then holds SIGKILL.
    ending.finished = Clock::now() - start <= limit;
    if (WIFEXITED(wait)) ending.status = WEXITSTATUS(wait);
    if (WIFSIGNALED(wait)) ending.signal = WTERMSIG(wait);
    return ending;
}

// The folder of one case: a database, an old output file, a Wine prefix, a settings folder.
struct Scene {
    // Removes the folder when the scene ends. Members are destroyed in reverse order, so the
    // entries of `kept`, declared further down, are let go first and the folder goes last.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString database() const { return path("db.mdb"); }
    // The cases without --database expect the program to look here. prepare() makes the folder but
    // not the file; a case puts a database, a FIFO, a socket or a link in its place.
    QString defaultPlace() const { return path("wine/drive_c/Program Files/zelt/data/rova.mdb"); }
    QString output() const { return path("old.xls"); }
    QString settings() const { return path("config/raceexport/raceexport.conf"); }
    // Processes and files a case keeps while the program runs.
    std::vector<std::shared_ptr<void>> kept;

    // The program's whole environment: execve passes on this list and nothing of the test's own,
    // so a DISPLAY or QT_QPA_PLATFORM of the desktop does not leak into a case. prepare() adds the
    // entries that depend on the folder.
    QStringList environment = {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};

    // Call it once, before a case's own set-up: it appends to `environment`, and the set-ups count
    // on the folders and files made here. Home, Wine prefix, settings and runtime folder all point
    // into the temporary folder, which keeps the user's real settings out of the run. A step that
    // fails ends the chain with false.
    bool prepare() {
        if (!dir.isValid()) return false;
        environment << "HOME=" + dir.path() << "WINEPREFIX=" + path("wine")
                    << "XDG_CONFIG_HOME=" + path("config") << "XDG_RUNTIME_DIR=" + path("runtime");
        const QDir root(dir.path());
        return root.mkpath("wine/drive_c/Program Files/zelt/data") && root.mkpath("runtime") &&
               QFile::setPermissions(path("runtime"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               root.mkpath("config/raceexport") &&
               writeWholeFile(database(), readWholeFile(fixturePath("club-nopass.mdb"))) &&
               writeWholeFile(output(), oldBytes);
    }
    // The old entry is removed first. Two entries of one name would leave it to the program's
    // lookup which of them counts.
    void setEnvironment(const QString& name, const QString& value) {
        unsetEnvironment(name);
        environment << name + '=' + value;
    }
    // The comparison includes the '=' and starts at the front of the entry, so removing DISPLAY
    // leaves "WAYLAND_DISPLAY=wayland-59" alone.
    void unsetEnvironment(const QString& name) {
        environment.erase(
            std::remove_if(environment.begin(), environment.end(),
                           [&](const QString& e) { return e.startsWith(name + '='); }),
            environment.end());
    }
    // The password goes into the file as it is, without quotes or escapes, so it has to be one
    // that an INI value can hold unquoted. The folder must exist already, which prepare() sees to.
    bool writePassword(const QByteArray& password) {
        if (!writeWholeFile(settings(), "[General]\nDatabasePassword=" + password + "\n"))
            return false;
        // Set explicitly, because the mode of a newly made file depends on the umask of whoever
        // runs the test.
        return ::chmod(QFile::encodeName(settings()).constData(), 0600) == 0;
    }
};

// bind() creates the socket's file, and the file stays after the descriptor is closed: an entry in
// the folder with nobody listening. False makes the `plain` wrapper skip the case.
bool makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must be strictly shorter than sun_path. The structure was zeroed, so at least one
    // zero byte then follows the copied name and ends it.
    if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Opening a FIFO for reading in the ordinary way blocks until a writer comes, and here none does.
// A program that opens it without looking first therefore hangs, which the FIFO cases show by a
// time limit or by an absent message.
bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The target is stored as given and need not exist. A relative one counts from the link's own
// folder, so "db.mdb" in {dir}/link.xls means {dir}/db.mdb.
bool makeLink(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// lchown changes the link itself, where chown would change the file it leads to. A group of -1
// leaves the group as it is. Giving a file to another user takes root, hence the asRoot wrapper
// around the cases that call this.
bool ownedBy(const QString& path, uid_t user) {
    return ::lchown(QFile::encodeName(path).constData(), user, static_cast<gid_t>(-1)) == 0;
}

// The user that owns nothing of the test's: for links planted by someone else.
constexpr uid_t kOtherUser = 65534;

// One hostile case: how to set it up, how the program is started, how it must end.
struct HostileCase {
    // Also the name of the test row. The table below fills this struct by position, so a new field
    // in the middle would shift the values of each entry; the limit stands last and can be left
    // out.
    const char* name;
    // Sets the scene up and gives the arguments; no arguments skip the case, `skip` says why.
    std::function<std::optional<QStringList>(Scene&, QString& skip)> setUp;
    // How it must end: an exit status, or (status -1) the signal it ends by.
    int status;
    // Compared when `status` is -1. For the other cases the run must not have ended by a signal at
    // all.
    int signal;
    // The lines on the standard error; "{dir}" stands for the case's folder, "{pid}" for the
    // process that holds a lock.
    QStringList err;
    // Besides the database and the important file (when there is one), the files of the case's
    // folder that must stay byte for byte as they were; "old.xls" for the old output.
    QStringList kept;
    // A file that must take the new worksheet instead (a link's target), if any.
    QString replaced;
    // The scene's folder is not known while the table is built, so "{output}" in `hiddenBeside`
    // stands for the output's path and hostileCase() puts the real one in.
    Interference interference;
    // The FIFO cases that wait for an exit status lower this to 20 seconds, so a blocked open is
    // noticed soon.
    std::chrono::seconds timeLimit{120};
};

// Callers take an empty path to mean that the fixture is absent, and skip.
const QString bigDatabase() { return sharedPath(QStringLiteral("fixtures/big.mdb")); }

// The expected messages are kept as patterns: "{dir}" is replaced in hostileCase(), once the
// temporary folder exists.
const QString cannotCreateOld = QStringLiteral("不能创建文件 {dir}/old.xls.");
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");
const QString notPlain = QStringLiteral(": 不是 Jet 4.0 数据库文件：不是普通文件");
const QString defaultLine = QStringLiteral(
    "raceexport: 无法打开数据库 c:\\program files\\zelt\\data\\rova.mdb (本机路径 "
    "{dir}/wine/drive_c/Program Files/zelt/data/rova.mdb)");

// Names the database explicitly. The cases about the default place write their own list without
// --database, as that is what makes the program look there.
QStringList exportTo(const QString& output, const QString& database) {
    return {"--kind", "1", "--race", "1", "--output", output, "--database", database};
}

// A signal in the middle of a large export.
HostileCase signalCase(const char* name, int signal) {
    // The expected ending is death by the signal itself, nothing on the standard error and the old
    // output untouched. The signal waits for the hidden file, so it falls into the writing and not
    // into the start of the program.
    return {name,
            [](Scene& s, QString& skip) -> std::optional<QStringList> {
                // Asked when the case runs, not when the table is built: without the fixture the
                // row still exists and is reported as skipped with this reason.
                if (bigDatabase().isEmpty()) {
                    skip = "../shared/fixtures/big.mdb is absent: the signals are not sent";
                    return std::nullopt;
                }
                return exportTo(s.output(), bigDatabase());
            },
            -1,
            signal,
            {},
            {"old.xls"},
            {},
            {signal, QStringLiteral("{output}"), {}, {}}};
}

// The table is built afresh by hostileCase_data() and again for each row, and a row knows its case
// by index alone. The entries must therefore come in the same order at each call; one added under
// a condition that can change between calls would pair names with the wrong cases.
std::vector<HostileCase> hostileCases() {
    // Turns a set-up step and a list of arguments into a case's `setUp`. Both are captured by
    // value, because the returned function outlives this call. A step that returns false skips the
    // case instead of failing it.
    const auto plain = [](std::function<bool(Scene&)> make, QStringList arguments) {
        return [make, arguments](Scene& s, QString& skip) -> std::optional<QStringList> {
            if (!make(s)) {
                skip = "the case could not be set up";
                return std::nullopt;
            }
            QStringList expanded;
            // Works on a copy of each argument, so the captured list keeps its patterns: with the
            // folder /tmp/t, "{dir}/old.xls" becomes "/tmp/t/old.xls".
            for (QString a : arguments) expanded << a.replace("{dir}", s.dir.path());
            return expanded;
        };
    };
    // Like `plain`, but asks for root before anything is made: without it the lchown to another
    // user would fail.
    const auto asRoot = [](std::function<bool(Scene&)> make, QStringList arguments) {
        return [make, arguments](Scene& s, QString& skip) -> std::optional<QStringList> {
            if (::geteuid() != 0) {
                skip = "not root: no link of another user can be planted";
                return std::nullopt;
            }
            if (!make(s)) {
                skip = "the case could not be set up";
                return std::nullopt;
            }
            QStringList expanded;
            for (QString a : arguments) expanded << a.replace("{dir}", s.dir.path());
            return expanded;
        };
    };
    // A shared folder, sticky and writable for all, owned by `owner`, holding an important file.
    const auto sharedFolder = [](Scene& s, uid_t owner) {
        // mkdir's mode is cut by the umask (with 022, 0777 becomes 0755), so chmod sets 01777
        // afterwards. The important file lies outside the shared folder, where just a link can
        // lead to it.
        const QByteArray folder = QFile::encodeName(s.path("shared"));
        return ::mkdir(folder.constData(), 0777) == 0 && ::chmod(folder.constData(), 01777) == 0 &&
               ::chown(folder.constData(), owner, static_cast<gid_t>(-1)) == 0 &&
               writeWholeFile(s.path("important"), "the user's own file");
    };

    return {
        // --- The output is the database ---
        {"output is the database",
         plain([](Scene&) { return true; }, exportTo("{dir}/db.mdb", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/db.mdb."},
         {"old.xls"},
         {},
         {}},
        {"output is a link to the database",
         plain([](Scene& s) { return makeLink("db.mdb", s.path("link.xls")); },
               exportTo("{dir}/link.xls", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/link.xls."},
         {"old.xls"},
         {},
         {}},
        {"output is a hard link to the database",
         plain(
             [](Scene& s) {
                 // A hard link is a second name of the same file, with no target to follow.
                 // Comparing resolved paths would find two different files here; the identity of
                 // the file has to decide.
                 return ::link(QFile::encodeName(s.database()).constData(),
                               QFile::encodeName(s.path("hard.xls")).constData()) == 0;
             },
             exportTo("{dir}/hard.xls", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/hard.xls."},
         {"old.xls"},
         {},
         {}},
        {"output is the database at the default place",
         plain(
             [](Scene& s) {
                 // With no --database among the arguments, the program has to find its default
                 // database by itself and then notice that the output names the same file.
                 return QFile::copy(s.database(), s.defaultPlace()) &&
                        QFile::setPermissions(s.defaultPlace(),
                                              QFile::ReadOwner | QFile::WriteOwner);
             },
             {"--kind", "1", "--race", "1", "--output",
              "{dir}/wine/drive_c/Program Files/zelt/data/rova.mdb"}),
         3,
         0,
         {"不能创建文件 {dir}/wine/drive_c/Program Files/zelt/data/rova.mdb."},
         {"old.xls"},
         {},
         {}},

        // --- Links in a shared folder ---
        {"a link planted by another user in a sticky folder",
         asRoot(
             [sharedFolder](Scene& s) {
                 // This case and the three after it fix one rule for a link in a sticky folder
                 // that everyone may write to: it is followed when it belongs to the running user
                 // or to the folder's owner, and otherwise the output is refused. Here the folder
                 // is root's, the link belongs to user 65534 and the program runs as root, so
                 // neither holds.
                 return sharedFolder(s, 0) &&
                        makeLink(s.path("important"), s.path("shared/r.xls")) &&
                        ownedBy(s.path("shared/r.xls"), kOtherUser);
             },
             exportTo("{dir}/shared/r.xls", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/shared/r.xls."},
         {"old.xls", "important"},
         {},
         {}},
        {"a link planted behind a link of the user's own",
         asRoot(
             [sharedFolder](Scene& s) {
                 // The chain is mine.xls, then shared/r.xls, then important. The first link is the
                 // user's own and lies in an ordinary folder, so looking at that one alone would
                 // let the export through; the second has to be judged as well.
                 return sharedFolder(s, 0) &&
                        makeLink(s.path("important"), s.path("shared/r.xls")) &&
                        ownedBy(s.path("shared/r.xls"), kOtherUser) &&
                        makeLink(s.path("shared/r.xls"), s.path("mine.xls"));
             },
             exportTo("{dir}/mine.xls", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/mine.xls."},
         {"old.xls", "important"},
         {},
         {}},
        {"a link of the user's own in a sticky folder is followed",
         plain(
             [sharedFolder](Scene& s) {
                 // Folder and link both belong to the running user, so no root is needed and
                 // `plain` will do.
                 return sharedFolder(s, ::geteuid()) &&
                        makeLink(s.path("important"), s.path("shared/r.xls"));
             },
             exportTo("{dir}/shared/r.xls", "{dir}/db.mdb")),
         0,
         0,
         {"文件转存成功!"},
         {"old.xls"},
         "important",
         {}},
        {"a link of the folder's owner in a sticky folder is followed",
         asRoot(
             [sharedFolder](Scene& s) {
                 // The link belongs to another user than the one running the program, but to the
                 // same one as the folder, which is enough for it to be followed.
                 return sharedFolder(s, kOtherUser) &&
                        makeLink(s.path("important"), s.path("shared/r.xls")) &&
                        ownedBy(s.path("shared/r.xls"), kOtherUser);
             },
             exportTo("{dir}/shared/r.xls", "{dir}/db.mdb")),
         0,
         0,
         {"文件转存成功!"},
         {"old.xls"},
         "important",
         {}},

        // --- Odd files as the database ---
        {"a FIFO as the database",
         plain([](Scene& s) { return makeFifo(s.path("f.mdb")); },
               exportTo("{dir}/old.xls", "{dir}/f.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/f.mdb" + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {},
         std::chrono::seconds(20)},
        {"a socket as the database",
         plain([](Scene& s) { return makeSocket(s.path("s.mdb")); },
               exportTo("{dir}/old.xls", "{dir}/s.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/s.mdb" + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {}},
        {"/dev/zero as the database",
         plain([](Scene&) { return true; }, exportTo("{dir}/old.xls", "/dev/zero")),
         3,
         0,
         {"raceexport: 无法打开数据库 /dev/zero" + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {}},
        {"a FIFO at the default place",
         plain([](Scene& s) { return makeFifo(s.defaultPlace()); },
               {"--kind", "1", "--race", "1", "--output", "{dir}/old.xls"}),
         3,
         0,
         {defaultLine + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {},
         std::chrono::seconds(20)},
        {"a socket at the default place",
         plain([](Scene& s) { return makeSocket(s.defaultPlace()); },
               {"--kind", "1", "--race", "1", "--output", "{dir}/old.xls"}),
         3,
         0,
         {defaultLine + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {}},
        {"/dev/zero at the default place",
         plain([](Scene& s) { return makeLink("/dev/zero", s.defaultPlace()); },
               {"--kind", "1", "--race", "1", "--output", "{dir}/old.xls"}),
         3,
         0,
         {defaultLine + notPlain, databaseMissing},
         {"old.xls"},
         {},
         {}},
        {"a FIFO at the default place as the window starts",
         plain(
             [](Scene& s) {
                 // The offscreen platform lets the window start without a display. SIGTERM after 4
                 // seconds would end a hanging start in just the same way, so it is the expected
                 // error line that tells the two apart.
                 s.setEnvironment("QT_QPA_PLATFORM", "offscreen");
                 return makeFifo(s.defaultPlace());
             },
             {}),
         // The window's box waits for the user: the line shows that the start did not hang.
         -1,
         SIGTERM,
         {defaultLine + notPlain},
         {"old.xls"},
         {},
         {SIGTERM, {}, std::chrono::milliseconds(4000), {}}},
        {"a FIFO as the settings file",
         plain([](Scene& s) { return makeFifo(s.settings()); },
               exportTo("{dir}/new.xls", "{dir}/db.mdb")),
         0,
         0,
         {"raceexport: 设置文件 {dir}/config/raceexport/raceexport.conf 不是普通文件,已忽略",
          "文件转存成功!"},
         {"old.xls"},
         {},
         {},
         std::chrono::seconds(20)},

        // --- Signals in the middle of a large export ---
        signalCase("SIGINT during an export", SIGINT),
        signalCase("SIGTERM during an export", SIGTERM),
        signalCase("SIGHUP during an export", SIGHUP),
        signalCase("SIGQUIT during an export", SIGQUIT),
        signalCase("SIGPIPE during an export", SIGPIPE),
        {"SIGHUP under nohup during an export",
         [](Scene& s, QString& skip) -> std::optional<QStringList> {
             // Sends SIGHUP at the same moment as signalCase, but to a program started with it
             // ignored. The export must run to its end with status 0, so old.xls is not among the
             // kept files: the new worksheet replaces it.
             if (bigDatabase().isEmpty()) {
                 skip = "../shared/fixtures/big.mdb is absent: the signals are not sent";
                 return std::nullopt;
             }
             return exportTo(s.output(), bigDatabase());
         },
         0,
         0,
         {"文件转存成功!"},
         {},
         {},
         {SIGHUP, QStringLiteral("{output}"), {}, {}, true}},

        // --- Files that another program has open ---
        {"an old file under a record lock",
         plain(
             [](Scene& s) {
                 auto holder = std::make_shared<testsupport::RecordLockHolder>(s.output());
                 // The scene outlives the run, and with it the holder. Were the holder local to
                 // this set-up, it would be gone before the program started.
                 s.kept.push_back(holder);
                 // Carries the holder's process number to hostileCase(), which reads it back from
                 // the environment to fill in "{pid}".
                 s.environment << "LOCKING_PROCESS=" + QString::number(holder->pid());
                 // If the lock could not be taken there is nothing to test, and the case is
                 // skipped.
                 return holder->locked();
             },
             exportTo("{dir}/old.xls", "{dir}/db.mdb")),
         3,
         0,
         {"raceexport: 文件 {dir}/old.xls 正被其他程序打开 (进程 {pid} 锁住了它)", cannotCreateOld},
         {"old.xls"},
         {},
         {}},
        {"a live office lock file beside the old file",
         plain(
             [](Scene& s) {
                 // Both signs are present here, the record lock and the lock file, and the
                 // expected message names the lock file. It holds no "{pid}", so the process
                 // number is not passed on.
                 auto holder = std::make_shared<testsupport::RecordLockHolder>(s.output());
                 s.kept.push_back(holder);
                 return holder->locked() &&
                        writeWholeFile(s.path(".~lock.old.xls#"),
                                       "秘书,secretary,club-pc,25.12.2026 "
                                       "09:00,file:///home/secretary/.config/libreoffice/4;\n");
             },
             exportTo("{dir}/old.xls", "{dir}/db.mdb")),
         3,
         0,
         {"raceexport: 文件 {dir}/old.xls 正被其他程序打开 (锁文件 "
          "{dir}/.~lock.old.xls#);没有程序打开它时,可以删除这个锁文件",
          cannotCreateOld},
         {"old.xls", ".~lock.old.xls#"},
         {},
         {}},
        {"a stale office lock file beside the old file",
         plain(
             [](Scene& s) {
                 // No process holds the file, yet the outcome is the same as with a live one: the
                 // export is refused, and the lock file must still be there unchanged. The message
                 // leaves it to the user to delete it.
                 return writeWholeFile(s.path(".~lock.old.xls#"),
                                       "秘书,secretary,club-pc,24.12.2026 17:00,;\n");
             },
             exportTo("{dir}/old.xls", "{dir}/db.mdb")),
         3,
         0,
         {"raceexport: 文件 {dir}/old.xls 正被其他程序打开 (锁文件 "
          "{dir}/.~lock.old.xls#);没有程序打开它时,可以删除这个锁文件",
          cannotCreateOld},
         {"old.xls", ".~lock.old.xls#"},
         {},
         {}},

        // --- The display ---
        {"an unreachable X display",
         plain(
             [](Scene& s) {
                 // The environment names no Wayland display, so this X display is what the start
                 // has to go by. The case relies on no server running as :59.
                 s.unsetEnvironment("QT_QPA_PLATFORM");
                 s.setEnvironment("DISPLAY", ":59");
                 return true;
             },
             {}),
         2,
         0,
         {"raceexport: 无法连接图形显示 (DISPLAY=:59),无法打开窗口。不用窗口导出请用 --kind,详见 "
          "raceexport --help"},
         {"old.xls"},
         {},
         {}},
        {"an unreachable Wayland display",
         plain(
             [](Scene& s) {
                 s.setEnvironment("QT_QPA_PLATFORM", "wayland");
                 s.setEnvironment("WAYLAND_DISPLAY", "wayland-59");
                 return true;
             },
             {}),
         2,
         0,
         {"raceexport: 无法连接图形显示 (QT_QPA_PLATFORM=wayland, "
          "WAYLAND_DISPLAY=wayland-59),无法打开窗口。不用窗口导出请用 --kind,详见 raceexport "
          "--help"},
         {"old.xls"},
         {},
         {}},
        {"a platform that cannot start",
         plain(
             [](Scene& s) {
                 s.setEnvironment("QT_QPA_PLATFORM", "no-such-platform");
                 return true;
             },
             {}),
         2,
         0,
         {"raceexport: 无法连接图形显示 "
          "(QT_QPA_PLATFORM=no-such-platform),无法打开窗口。不用窗口导出请用 --kind,详见 "
          "raceexport --help"},
         {"old.xls"},
         {},
         {}},
        {"an ordinary start without XDG_RUNTIME_DIR says nothing",
         plain(
             [](Scene& s) {
                 // Qt warns on the standard error when this variable is absent, while the expected
                 // error list is empty. The window would stay open, so SIGTERM ends the run after
                 // 3 seconds.
                 s.setEnvironment("QT_QPA_PLATFORM", "offscreen");
                 s.unsetEnvironment("XDG_RUNTIME_DIR");
                 return true;
             },
             {"--database", "{dir}/db.mdb"}),
         -1,
         SIGTERM,
         {},
         {"old.xls"},
         {},
         {SIGTERM, {}, std::chrono::milliseconds(3000), {}}},

        // --- A password that a path holds ---
        {"a password that the path holds",
         plain(
             [](Scene& s) {
                 // The wrong password "club" is also a folder in the database's path. Blanking out
                 // each place where the password occurs in the message would damage the path; the
                 // line is expected with the path whole.
                 return QDir(s.dir.path()).mkdir("club") &&
                        QFile::copy(fixturePath("club.mdb"), s.path("club/rova.mdb")) &&
                        s.writePassword("club");
             },
             exportTo("{dir}/old.xls", "{dir}/club/rova.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/club/rova.mdb: 数据库密码错误 (密码取自设置文件 "
          "{dir}/config/raceexport/raceexport.conf)",
          databaseMissing},
         {"old.xls", "club/rova.mdb"},
         {},
         {}},
        {"a one-character password that every path holds",
         plain(
             [](Scene& s) {
                 // The same with "/", which would tear every path in the message apart.
                 return QFile::copy(fixturePath("club.mdb"), s.path("rova.mdb")) &&
                        s.writePassword("/");
             },
             exportTo("{dir}/old.xls", "{dir}/rova.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/rova.mdb: 数据库密码错误 (密码取自设置文件 "
          "{dir}/config/raceexport/raceexport.conf)",
          databaseMissing},
         {"old.xls", "rova.mdb"},
         {},
         {}},

        {"a wrong password that a fixed text holds",
         plain(
             [](Scene& s) {
                 // Here the password is a word of the message's own wording, which must come out
                 // complete too.
                 return QFile::copy(fixturePath("club.mdb"), s.path("rova.mdb")) &&
                        s.writePassword("密码");
             },
             exportTo("{dir}/old.xls", "{dir}/rova.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/rova.mdb: 数据库密码错误 (密码取自设置文件 "
          "{dir}/config/raceexport/raceexport.conf)",
          databaseMissing},
         {"old.xls", "rova.mdb"},
         {},
         {}},

        // --- Control characters in names ---
        {"a newline and an ESC in the output's name",
         plain([](Scene&) { return true; },
               exportTo("{dir}/no folder/a\nb\x1b[31m.xls", "{dir}/db.mdb")),
         3,
         0,
         {"不能创建文件 {dir}/no folder/a\\x0Ab\\x1B[31m.xls."},
         {"old.xls"},
         {},
         {}},
        {"a newline and an ESC in the database's name",
         plain([](Scene&) { return true; },
               exportTo("{dir}/old.xls", "{dir}/x\ny\x1b]0;t\x07.mdb")),
         3,
         0,
         {"raceexport: 无法打开数据库 {dir}/x\\x0Ay\\x1B]0;t\\x07.mdb,查找止于 {dir},其中没有 "
          "x\\x0Ay\\x1B]0;t\\x07.mdb: 文件不存在",
          databaseMissing},
         {"old.xls"},
         {},
         {}},
        {"a newline in the name of a file kept by its lock file",
         plain(
             [](Scene& s) {
                 // The names on disk hold a real newline; the messages show it as \x0A. A raw one
                 // would also split the message, and errLines() would return one line too many.
                 return writeWholeFile(s.path("a\nb.xls"), oldBytes) &&
                        writeWholeFile(s.path(".~lock.a\nb.xls#"), ";\n");
             },
             exportTo("{dir}/a\nb.xls", "{dir}/db.mdb")),
         3,
         0,
         {"raceexport: 文件 {dir}/a\\x0Ab.xls 正被其他程序打开 (锁文件 "
          "{dir}/.~lock.a\\x0Ab.xls#);没有程序打开它时,可以删除这个锁文件",
          "不能创建文件 {dir}/a\\x0Ab.xls."},
         {"old.xls", "a\nb.xls"},
         {},
         {}},
    };
}

}  // namespace

// Every test that starts a program builds a Scene of its own, so no files pass from one test to
// the next; the large fixture is read where it lies. The programs to start come from the macros
// RACEEXPORT_PROGRAM and WINDOW_EXPORT_CHILD, which the build has to define.
class TestHostile : public QObject {
    Q_OBJECT

  private slots:
    // The rows carry an index because a test column needs a type known to Qt's meta-type system,
    // which int is and HostileCase is not.
    void hostileCase_data() {
        QTest::addColumn<int>("index");
        const std::vector<HostileCase> cases = hostileCases();
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << static_cast<int>(i);
    }

    // The order matters: the scene is prepared, then the case's set-up changes it, then the files
    // are read for comparison, and only then does the program run. Reading them earlier would miss
    // what the set-up creates.
    void hostileCase() {
        QFETCH(int, index);
        const HostileCase c = hostileCases()[static_cast<std::size_t>(index)];
        Scene scene;
        QVERIFY(scene.prepare());
        QString skip;
        const std::optional<QStringList> arguments = c.setUp(scene, skip);
        if (!arguments) QSKIP(qPrintable(skip));
        QStringList kept = c.kept;
        // The important file is guarded even where a case does not list it, except where it is the
        // one to be replaced. A name that is listed as well is simply compared twice.
        if (QFileInfo::exists(scene.path("important")) && c.replaced != "important")
            kept << "important";
        std::vector<QByteArray> keptBytes;
        for (const QString& name : kept) keptBytes.push_back(readWholeFile(scene.path(name)));
        const QByteArray database = readWholeFile(scene.database());
        // Without this a failed read would give empty bytes before and after, and the comparison
        // below would prove nothing.
        QVERIFY(!database.isEmpty());

        Interference interference = c.interference;
        if (interference.hiddenBeside == QLatin1String("{output}"))
            interference.hiddenBeside = scene.output();
        const Ending ending =
            runProgram(*arguments, scene.environment, interference, {}, c.timeLimit);

        // Comes first, because after a kill for lateness the messages and the status describe an
        // unfinished run.
        QVERIFY2(ending.finished, "the program did not end in time");
        QStringList expected;
        for (QString line : c.err) {
            line.replace("{dir}", scene.dir.path());
            // "LOCKING_PROCESS=" is 16 characters long, so mid(16) is the process number. In
            // scenes without that entry nothing is replaced.
            for (const QString& e : scene.environment)
                if (e.startsWith("LOCKING_PROCESS=")) line.replace("{pid}", e.mid(16));
            expected << line;
        }
        // Compares the complete list, so a stray warning from a library fails the case as surely
        // as a missing message.
        QCOMPARE(ending.errLines(), expected);
        if (c.status >= 0) {
            QCOMPARE(ending.signal, 0);
            QCOMPARE(ending.status, c.status);
        } else {
            QCOMPARE(ending.signal, c.signal);
        }
        QCOMPARE(readWholeFile(scene.database()), database);
        for (qsizetype i = 0; i < kept.size(); ++i)
            QVERIFY2(readWholeFile(scene.path(kept[i])) == keptBytes[static_cast<std::size_t>(i)],
                     qPrintable(kept[i] + " changed"));
        if (!c.replaced.isEmpty()) {
            // The link stays a link; the file it names took the worksheet (BOF first).
            QVERIFY(QFileInfo(scene.path("shared/r.xls")).isSymLink());
            // The length is given to take exactly the two bytes 09 08. The former content of the
            // file was plain text, so this start can come from the new worksheet alone.
            QVERIFY(readWholeFile(scene.path(c.replaced)).startsWith(QByteArray("\x09\x08", 2)));
        }
        // Nothing half-written is left anywhere in the case's folder: no hidden new file.
        QDirIterator files(scene.dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString name = QFileInfo(files.next()).fileName();
            QVERIFY2(!name.startsWith('.') || name.startsWith(".~lock."), qPrintable(name));
        }
    }

    // Too little memory at any point of a large export: "内存不足" and status 3, or a good
    // export, and never an abort; the old file kept whenever the export did not succeed.
    void outOfMemory() {
        if (bigDatabase().isEmpty())
            QSKIP("../shared/fixtures/big.mdb is absent: the allocation failures are not met");
        Scene scene;
        QVERIFY(scene.prepare());
        // The least address space in which the program starts and reads a settings file.
        rlim_t least = 0;
        // The database asked for does not exist, so an orderly start ends with status 3. Other
        // endings mean that the limit was too low even for that. The first limit with status 3
        // stops the loop; mb << 20 turns megabytes into bytes, 8 into 8388608.
        for (rlim_t mb = 8; mb <= 512 && least == 0; mb += 8) {
            // Libraries that start threads at start-up may stop or wait for ever when memory
            // is this short; such a limit is passed over quickly.
            const Ending probe =
                runProgram(exportTo(scene.output(), scene.path("none.mdb")), scene.environment, {},
                           mb << 20, std::chrono::seconds(15));
            if (probe.status == 3) least = mb;
        }
        QVERIFY(least != 0);
        int outOfMemory = 0;
        bool exported = false;
        // Raises the limit by 4 MB a run until an export succeeds, 129 runs at the most. Small
        // steps let the shortage strike at different points of the work.
        for (rlim_t mb = least; mb <= least + 512 && !exported; mb += 4) {
            const Ending ending = runProgram(exportTo(scene.output(), bigDatabase()),
                                             scene.environment, {}, mb << 20);
            const QString at = QString::number(mb) + " MB: " + QString::fromUtf8(ending.err);
            // An abort on a failed allocation would show as a signal, a deadlock as a run that did
            // not finish.
            QVERIFY2(ending.finished && ending.signal == 0, qPrintable(at));
            exported = ending.status == 0;
            if (exported) {
                QCOMPARE(ending.errLines(), QStringList{"文件转存成功!"});
                break;
            }
            QVERIFY2(ending.status == 3, qPrintable(at));
            const QStringList lines = ending.errLines();
            QVERIFY2(lines.size() == 1 || lines.size() == 2, qPrintable(at));
            // A shortage while the database is being opened may end with the general line that
            // follows a failed open, so that one is accepted too. It is not counted below, where
            // the line has to start with the words for too little memory.
            QVERIFY2(lines.last() == "内存不足." || lines.last() == "内存不足" ||
                         lines.last() == databaseMissing,
                     qPrintable(at));
            outOfMemory += lines.last().startsWith("内存不足") ? 1 : 0;
            QCOMPARE(readWholeFile(scene.output()), oldBytes);
            QVERIFY(!hiddenFileOf(scene.output()));
        }
        // If no export succeeded, the range of limits was too small and the largest need was never
        // reached.
        QVERIFY(exported);
        // Guards the test against passing for nothing, should the very first limit already
        // suffice.
        QVERIFY2(outOfMemory > 0, "no limit met the export short of memory");
    }

    // Too little memory to map the xlsx writer's module and its libraries, which an xlsx export
    // alone loads: "内存不足" and status 3, never a module said to be missing, and the old file
    // kept; with a little more the export is written.
    void xlsxModuleShortOfMemory() {
        Scene scene;
        QVERIFY(scene.prepare());
        rlim_t least = 0;
        // Starts lower and goes in finer steps than outOfMemory(), so the limit found lies closer
        // to the bare minimum and leaves less room for the module.
        for (rlim_t mb = 4; mb <= 512 && least == 0; mb += 2) {
            const Ending probe =
                runProgram(exportTo(scene.output(), scene.path("none.mdb")), scene.environment, {},
                           mb << 20, std::chrono::seconds(15));
            if (probe.status == 3) least = mb;
        }
        QVERIFY(least != 0);
        QStringList arguments = exportTo(scene.output(), scene.database());
        arguments << "--format"
                  << "xlsx";
        int outOfMemory = 0;
        bool exported = false;
        // Steps of 1 MB, because the range of limits between a good start and a loaded module may
        // be narrow. The first good export ends the loop.
        for (rlim_t mb = least; mb <= least + 256 && !exported; ++mb) {
            const Ending ending = runProgram(arguments, scene.environment, {}, mb << 20);
            const QString at = QString::number(mb) + " MB: " + QString::fromUtf8(ending.err);
            QVERIFY2(ending.finished && ending.signal == 0, qPrintable(at));
            // Asked at each limit, before the status: a failed load for want of memory must not be
            // reported as a missing or unloadable module.
            QVERIFY2(!QString::fromUtf8(ending.err).contains("缺失或无法载入"), qPrintable(at));
            exported = ending.status == 0;
            if (exported) break;
            QVERIFY2(ending.status == 3, qPrintable(at));
            outOfMemory += ending.errLines().last().startsWith("内存不足") ? 1 : 0;
            QCOMPARE(readWholeFile(scene.output()), oldBytes);
            QVERIFY(!hiddenFileOf(scene.output()));
        }
        QVERIFY(exported);
        // An xlsx file is a ZIP archive, which starts with these two letters; the old bytes do
        // not.
        QVERIFY(readWholeFile(scene.output()).startsWith("PK"));
        QVERIFY2(outOfMemory > 0, "no limit met the xlsx export short of memory");
    }

    // The window's export ends as the signal would, with the hidden file removed first.
    void windowExportSignal_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void windowExportSignal() {
        QFETCH(int, signal);
        if (bigDatabase().isEmpty())
            QSKIP("../shared/fixtures/big.mdb is absent: the signals are not sent");
        Scene scene;
        QVERIFY(scene.prepare());
        scene.setEnvironment("QT_QPA_PLATFORM", "offscreen");
        // The shared fixture is used in place and not copied, so it is read here to show at the
        // end that the run left it unchanged.
        const QByteArray database = readWholeFile(bigDatabase());
        // Starts a separate program that takes the database and the output as plain arguments. The
        // output's path is known here, so it goes in directly as the place to watch for the hidden
        // file.
        const Ending ending = runProgram({bigDatabase(), scene.output()}, scene.environment,
                                         {signal, scene.output(), {}, {}}, {},
                                         std::chrono::seconds(120), WINDOW_EXPORT_CHILD);
        QVERIFY(ending.finished);
        // The process must really die by the signal; cleaning up and then leaving with an ordinary
        // exit status would leave this at 0.
        QCOMPARE(ending.signal, signal);
        QCOMPARE(ending.errLines(), QStringList());
        QCOMPARE(readWholeFile(scene.output()), oldBytes);
        QVERIFY(!hiddenFileOf(scene.output()));
        QCOMPARE(readWholeFile(bigDatabase()), database);
    }

    // The password is read only after core dumps are off: no dump can hold it. The program is
    // started with any core size allowed and watched until it has turned them off.
    void noCoreDump() {
        Scene scene;
        QVERIFY(scene.prepare());
        scene.setEnvironment("QT_QPA_PLATFORM", "offscreen");
        // The right password and a database at the default place: a start without arguments then
        // reads the password. The empty error list checked below shows that the open did not
        // complain.
        QVERIFY(scene.writePassword(testsupport::kClubPassword));
        QVERIFY(QFile::copy(fixturePath("club.mdb"), scene.defaultPlace()));
        QString limit;
        Interference interference{SIGTERM, {}, std::chrono::milliseconds(3000), {}};
        // The file is read again on each turn, and a text without the wanted line leaves `limit`
        // as it was, so the last reading before the program ended is the one that stays. The first
        // readings may still show the limits set by runProgram. `limit` is captured by reference
        // and outlives the run.
        interference.whileRunning = [&limit](pid_t pid) {
            const QByteArray text = readWholeFile("/proc/" + QString::number(pid) + "/limits");
            for (const QByteArray& line : text.split('\n'))
                if (line.startsWith("Max core file size"))
                    limit = QString::fromLatin1(line.simplified());
        };
        const Ending ending = runProgram({}, scene.environment, interference);
        QCOMPARE(ending.signal, SIGTERM);
        QCOMPARE(ending.errLines(), QStringList());
        // The two numbers are the soft and the hard limit. With the hard one at 0 too, an ordinary
        // user's process cannot allow dumps again. simplified() has reduced the padding between
        // the columns to single spaces.
        QCOMPARE(limit, QStringLiteral("Max core file size 0 0 bytes"));
    }

    // The one form of a control character in any message.
    void visibleText_data() {
        // Both columns are bytes and not QString, because one row is no valid UTF-8 and would be
        // altered by a conversion.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("plain") << QByteArray("/srv/俱乐部/第3场.xls")
                               << QByteArray("/srv/俱乐部/第3场.xls");
        // Each control byte becomes \x and two capital hexadecimal digits: 0A for the newline, 09
        // for the tab.
        QTest::newRow("newline and tab") << QByteArray("a\nb\tc") << QByteArray("a\\x0Ab\\x09c");
        QTest::newRow("ESC sequence") << QByteArray("\x1b[2J") << QByteArray("\\x1B[2J");
        QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("a\\x7F");
        // U+009B is C2 9B in UTF-8, and both bytes are shown. The literal is split because a
        // hexadecimal escape takes in all digits that follow: the 2 would be read as part of it.
        QTest::newRow("C1 control CSI") << QByteArray(
                                               "a\xc2\x9b"
                                               "2J")
                                        << QByteArray("a\\xC2\\x9B2J");
        // Bytes that form no valid character are shown one by one, while the digit after them
        // stays readable.
        QTest::newRow("no UTF-8") << QByteArray(
                                         "\xb5\xda"
                                         "3")
                                  << QByteArray("\\xB5\\xDA3");
        // Backslashes are not doubled, so the shown form cannot be turned back into the name with
        // certainty: a name that really holds the characters \x0A looks the same as one with a
        // newline.
        QTest::newRow("a backslash stays") << QByteArray("c:\\data") << QByteArray("c:\\data");
        // The bird is F0 9F 95 8A in UTF-8. Three of these bytes lie between 80 and 9F, the
        // numbers of the C1 controls, so the check has to go by characters and not by single
        // bytes.
        QTest::newRow("outside the BMP") << QByteArray("信鸽🕊") << QByteArray("信鸽🕊");
    }

    void visibleText() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        // The leading :: is needed, since inside the class the plain name means this test slot.
        QCOMPARE(QByteArray::fromStdString(::visibleText(text.toStdString())), shown);
    }
};

// The generated file is included after the class, because it defines the members that Q_OBJECT
// declares and needs the complete class before it.
QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
