// --set-password and --forget-password as a user and a script run them, where no keyring
// answers: the password read from a terminal (a pseudo-terminal here) twice and without echo,
// or as one line of standard input; stored in the settings file and said where; never taken
// from the command line, never shown, never in the process's arguments or environment.
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "app/PasswordStore.h"
#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"
#include "support/ProgramRun.h"

using namespace testsupport;

namespace {

// Runs the program as a child process and checks its exit status, its messages and the settings
// file it leaves. Two routes lead into it: TerminalRun puts the child on a pseudo-terminal and
// types to it as a user would, and the ProgramRun helpers hand it arguments and standard input as
// a script would. The stored password is then read back in the test's own process with
// readStoredPassword(), which finds the same file through the prefix_ that init() makes for each
// row. A terminal test has to wait for a prompt before it types, because echo is off by then.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program on a pseudo-terminal: its standard input, output and error.
class TerminalRun {
  public:
    // A failure in the steps before the fork returns early and leaves pid_ at -1, so a test can
    // tell from pid() that no program runs.
    explicit TerminalRun(const QStringList& arguments) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        // ptsname() returns a pointer to a static buffer; the QByteArray keeps a copy that the
        // child can still use after the fork.
        const QByteArray slave = ::ptsname(master_);
        QList<QByteArray> words = {QByteArrayLiteral(RACEEXPORT_PROGRAM)};
        for (const QString& argument : arguments) words << argument.toUtf8();
        pid_ = ::fork();
        // The child starts a session of its own because only a session leader without a
        // controlling terminal can take one with TIOCSCTTY. Without a controlling terminal, a
        // typed Ctrl-C would not become SIGINT.
        if (pid_ == 0) {
            ::setsid();
            const int terminal = ::open(slave.constData(), O_RDWR);
            ::ioctl(terminal, TIOCSCTTY, 0);
            // Descriptors 0, 1 and 2 all become the terminal, so output_ gathers standard output
            // and standard error together.
            for (int fd = 0; fd < 3; ++fd) ::dup2(terminal, fd);
            std::vector<char*> argv;
            // The pointers lead into the buffers of `words`, hence the loop by reference: a copy
            // of each word would be gone before execv() reads it.
            for (QByteArray& word : words) argv.push_back(word.data());
            // execv() needs the closing null pointer and returns only on failure. _exit(127) then
            // ends the child without running the exit handlers it inherited from the test process.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    // A negative status_ means that finish() has not collected the child, so it is killed and
    // waited for, leaving no process or zombie behind. A collected child is not signalled, since
    // its pid may by then belong to another process.
    ~TerminalRun() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    // A copy would close the same descriptor and kill the same child a second time.
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    pid_t pid() const { return pid_; }
    // Reads until the output holds `text`; false after 20 s without it.
    bool waitFor(const QByteArray& text) {
        // Output gathers from the start of the run and is never cleared, so a text that has
        // already been shown is found at once.
        QElapsedTimer timer;
        timer.start();
        while (!output_.contains(text) && timer.elapsed() < 20000) readSome(100);
        return output_.contains(text);
    }
    void type(const QByteArray& keys) {
        // Bytes written to the master side reach the program as keyboard input, after the terminal
        // has handled echo, line ends and control characters.
        const ssize_t written = ::write(master_, keys.constData(), size_t(keys.size()));
        // qFail() records the failure but does not leave the calling test function.
        if (written != keys.size()) QTest::qFail("cannot type on the terminal", __FILE__, __LINE__);
    }
    // Waits for the program to end; its exit status, -1 when it did not end in time.
    int finish() {
        QElapsedTimer timer;
        timer.start();
        // Reading goes on while waiting, so that a program with much to say does not block on a
        // full terminal buffer and miss its end.
        while (timer.elapsed() < 20000) {
            readSome(50);
            int status = 0;
            // WNOHANG makes waitpid() return 0 while the program still runs, which keeps the time
            // limit in force.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // One more read fetches what the program wrote just before it ended.
                readSome(50);
                // A death by signal is given as the shell gives it, 128 plus the signal's number:
                // SIGINT is 2, so the result is 130. Any value from 0 up also tells the destructor
                // that the child has been collected.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
        }
        return -1;
    }
    const QByteArray& output() const { return output_; }
    // Whether the terminal echoes what is typed.
    bool echoes() const {
        // The settings belong to the terminal and not to the program, so they can be asked through
        // the master even after the program has ended. A failed tcgetattr() also gives false.
        struct termios settings {};
        return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

  private:
    void readSome(int waitMs) {
        // poll() bounds the wait; read() alone would block for as long as the program is silent.
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) return;
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        // Once the program has closed its side, read() on the master fails on Linux; that is taken
        // as no new output.
        if (got > 0) output_.append(buffer, qsizetype(got));
    }

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    QByteArray output_;
};

// contentOf() gives an empty array for a process that is gone, so ask only while the program is
// known to be waiting for input.
QByteArray procFile(pid_t pid, const char* name) {
    return contentOf(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
}

}  // namespace

class TestPasswordCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<ClubPrefix> prefix_;

  private slots:
    void initTestCase() {
        // No session bus: the keyring cannot be reached, as on a server over ssh.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/raceexport-test-bus");
        // Programs started by TerminalRun inherit this environment through execv(), and the calls
        // into PasswordStore made in this process see it too.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void init() {
        // Qt Test calls init() before each data row as well, so no row sees a settings file
        // written by another.
        prefix_ = std::make_unique<ClubPrefix>();
        QVERIFY(prefix_->isValid());
    }
    void cleanup() { prefix_.reset(); }

    // One line of standard input, as `printf 'secret\n' | raceexport --set-password` gives it.
    void fromStandardInput_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("stored");  // when stored
        QTest::addColumn<QString>("said");
        // Only the start of the message; the path that follows differs from run to run and is
        // checked against the prefix.
        const QString where = QStringLiteral("密钥环不可用,数据库密码已保存在设置文件 ");
        QTest::newRow("a line") << QByteArray(kClubPassword) + "\n"
                                << 0 << QByteArray(kClubPassword) << where;
        QTest::newRow("no line break")
            << QByteArray(kClubPassword) << 0 << QByteArray(kClubPassword) << where;
        // Both characters of the line end are dropped. A carriage return left on the password
        // would make it a different one.
        QTest::newRow("CR LF") << QByteArray(kClubPassword) + "\r\n"
                               << 0 << QByteArray(kClubPassword) << where;
        QTest::newRow("the first line only") << QByteArray(kClubPassword) + "\nother\n"
                                             << 0 << QByteArray(kClubPassword) << where;
        // The spaces at both ends and the backslash belong to the password: only a line end may be
        // removed, not white space in general.
        QTest::newRow("specials, spaces and Chinese")
            << QByteArray(" a;b\"c, d=鸽\\ ") << 0 << QByteArray(" a;b\"c, d=鸽\\ ") << where;
        QTest::newRow("an empty line")
            << QByteArray("\n") << 1 << QByteArray() << "raceexport: 没有输入密码,没有保存";
        QTest::newRow("nothing") << QByteArray() << 1 << QByteArray()
                                 << "raceexport: 没有输入密码,没有保存";
        // 5000 bytes with no line break are refused as a whole, not cut short and stored.
        QTest::newRow("too long") << QByteArray(5000, 'x') << 1 << QByteArray()
                                  << "raceexport: 密码太长,没有保存";
    }

    void fromStandardInput() {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QByteArray, stored);
        QFETCH(QString, said);
        const ProgramRun run =
            runProgramWithInput({"--set-password"}, input, environmentWithoutDisplay());
        QVERIFY(run.finished);
        QCOMPARE(run.status, status);
        // Success is reported on standard output, a refusal on standard error.
        const QString text = QString::fromUtf8(status == 0 ? run.out : run.err);
        QVERIFY2(text.startsWith(said), qPrintable(text));
        if (status == 0) {
            QVERIFY(text.contains(prefix_->settingsPath()));
            QCOMPARE(QByteArray::fromStdString(readStoredPassword().password), stored);
        } else {
            // A refusal must not even create the file.
            QVERIFY(!QFile::exists(prefix_->settingsPath()));
        }
        // An empty array is contained in every array, so the rows without a password have to skip
        // these checks.
        if (!input.trimmed().isEmpty()) {
            QVERIFY(!run.out.contains(input.trimmed()));
            QVERIFY(!run.err.contains(input.trimmed()));
        }
    }

    // On a terminal: asked twice, typed without echo, the terminal's echo back afterwards; the
    // password in no output, nor in the process's arguments or environment while it runs.
    void fromATerminal_data() {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("status");
        QTest::newRow("the same twice") << QByteArray("鸽子 gezi;2009") << 0;
        // The two differ in the last digit only, and both hold "gezi", the part that the checks
        // below search for.
        QTest::newRow("two different ones") << QByteArray("鸽子 gezi;2008") << 1;
    }

    void fromATerminal() {
        QFETCH(QByteArray, second);
        QFETCH(int, status);
        const QByteArray first = "鸽子 gezi;2009";
        TerminalRun run({"--set-password"});
        QVERIFY(run.pid() > 0);
        QVERIFY2(run.waitFor("请输入数据库密码: "), run.output().constData());
        run.type(first + "\n");
        QVERIFY2(run.waitFor("请再输入一次: "), run.output().constData());
        // The second prompt is out, so echo must still be off between the two entries.
        QVERIFY(!run.echoes());
        // While it holds the first one.
        QVERIFY(!procFile(run.pid(), "cmdline").contains("gezi"));
        QVERIFY(!procFile(run.pid(), "environ").contains("gezi"));
        run.type(second + "\n");
        QCOMPARE(run.finish(), status);
        QVERIFY(run.echoes());
        QVERIFY2(!run.output().contains("gezi"), run.output().constData());
        const QString text = QString::fromUtf8(run.output());
        if (status == 0) {
            QVERIFY2(text.contains(QStringLiteral("数据库密码已保存在设置文件 ")),
                     qPrintable(text));
            QCOMPARE(QByteArray::fromStdString(readStoredPassword().password), first);
        } else {
            QVERIFY2(text.contains(QStringLiteral("两次输入的密码不一致,没有保存")),
                     qPrintable(text));
            QVERIFY(!QFile::exists(prefix_->settingsPath()));
        }
    }

    // Interrupted while echo is off: the terminal has its echo back.
    void interruptedOnATerminal() {
        TerminalRun run({"--set-password"});
        QVERIFY(run.waitFor("请输入数据库密码: "));
        QVERIFY(!run.echoes());
        // No line end follows, so the program is still reading the line when the interrupt
        // arrives.
        run.type("gez");
        // The terminal turns this byte into SIGINT for the foreground process, which works because
        // TerminalRun made it the controlling terminal.
        run.type("\x03");  // Ctrl-C
        // finish() gives 130 both for a death by SIGINT and for a program that catches it and
        // exits with 130.
        QCOMPARE(run.finish(), 128 + SIGINT);
        QVERIFY(run.echoes());
        QVERIFY(!run.output().contains("gez"));
        QVERIFY(!QFile::exists(prefix_->settingsPath()));
    }

    // The password is never an argument: none is taken, and none is repeated.
    void neverAnArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("after the option") << QStringList{"--set-password", kClubPassword};
        QTest::newRow("as its value") << QStringList{QString("--set-password=") + kClubPassword};
        QTest::newRow("before the option") << QStringList{kClubPassword, "--set-password"};
        QTest::newRow("with --forget-password") << QStringList{"--forget-password", kClubPassword};
        QTest::newRow("as --setup's value") << QStringList{QString("--setup=") + kClubPassword};
    }

    void neverAnArgument() {
        QFETCH(QStringList, arguments);
        // Standard input offers a usable line, so a program that merely ignored the extra argument
        // would store "other" and be caught by the check for the settings file.
        const ProgramRun run =
            runProgramWithInput(arguments, "other\n", environmentWithoutDisplay());
        // Status 2 marks a wrong command line; a refused password gives 1.
        QCOMPARE(run.status, 2);
        QVERIFY(run.errText().startsWith(
            QStringLiteral("raceexport: --setup、--set-password 和 --forget-password "
                           "不带参数;密码从终端或标准输入读取\n")));
        QVERIFY(!run.err.contains(kClubPassword));
        QVERIFY(!run.out.contains(kClubPassword));
        QVERIFY(!QFile::exists(prefix_->settingsPath()));
    }

    void optionsAlone() {
        for (const QStringList& arguments : {QStringList{"--set-password", "--kind", "1"},
                                             QStringList{"--setup", "--database", "x.mdb"},
                                             QStringList{"--forget-password", "--set-password"}}) {
            const ProgramRun run = runProgram(arguments, environmentWithoutDisplay());
            QCOMPARE(run.status, 2);
            QVERIFY2(
                run.errText().startsWith(QStringLiteral(
                    "raceexport: --setup、--set-password 和 --forget-password 只能单独使用\n")),
                qPrintable(run.errText()));
        }
    }

    // The set-up dialog is a window: without a display it is said so, as for the main window.
    void setupNeedsADisplay() {
        const ProgramRun run = runProgram({"--setup"}, environmentWithoutDisplay());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.errText().startsWith(QStringLiteral("raceexport: 没有图形显示")),
                 qPrintable(run.errText()));
        QVERIFY(!QFile::exists(prefix_->settingsPath()));
    }

    void forgetSaysWhere() {
        // The password stands between the header and another key, so the comparison below shows
        // that its line alone is removed.
        QVERIFY(prefix_->writeSettings(QByteArray("[General]\nDatabasePassword=") + kClubPassword +
                                       "\nOther=1\n"));
        ProgramRun run = runProgram({"--forget-password"}, environmentWithoutDisplay());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("密钥环不可用\n已从设置文件 %1 中删除数据库密码\n")
                     .arg(prefix_->settingsPath()));
        QCOMPARE(contentOf(prefix_->settingsPath()), QByteArray("[General]\nOther=1\n"));
        // Forgetting again is no error: the status stays 0 and only the message changes.
        run = runProgram({"--forget-password"}, environmentWithoutDisplay());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("密钥环不可用\n没有保存的数据库密码\n"));
    }

    // The server's way: the password from a script, then an export with it.
    void setThenExport() {
        QVERIFY(prefix_->installDatabase());
        QVERIFY(runProgramWithInput({"--set-password"}, QByteArray(kClubPassword) + "\n",
                                    environmentWithoutDisplay())
                    .status == 0);
        // The two runs are separate processes, so the export can know the password only from what
        // the first one stored.
        const ProgramRun run =
            runProgram({"--kind", "1", "--race", "1", "--output", prefix_->outputPath("x.xls")},
                       environmentWithoutDisplay());
        // The export's success message is expected on standard error, and as the whole of it.
        QCOMPARE(run.errText(), QStringLiteral("文件转存成功!\n"));
        QCOMPARE(run.status, 0);
    }
};

// The guiless main creates no GUI application, so the suite itself runs without a display.
QTEST_GUILESS_MAIN(TestPasswordCommands)
#include "tst_passwordcommands.moc"
