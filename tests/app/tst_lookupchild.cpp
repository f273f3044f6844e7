// The keyring's lookup started ahead of the password's read (a child process answering on a pipe)
// ends with what started it, whatever way that leaves: the command line's export and the stored
// password's read at the window's start, each running out of memory before it takes the answer,
// the read running out of memory while it takes the answer of a keyring that holds a password
// (a session bus and a keyring of the suite's own, started by with_keyring.sh), and the lookup's
// child running out of memory itself; and the program's window start running out of memory
// before the answer is taken (an allocation made to fail by a library loaded into it). No child
// is left running or unreaped, no descriptor open, the child never runs on into its parent's
// code, and what is said stays.
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/AppTexts.h"
#include "app/CommandLineExport.h"
#include "app/Keyring.h"
#include "app/OpenDatabase.h"
#include "support/ProgramRun.h"
#include "support/UnchangedFixtures.h"

namespace {

// Where an allocation fails: nowhere; the first one of `failingSize` bytes in the process that
// armed it; the next one there; or every one in any process it makes (the lookup's child).
enum class Failing { Nowhere, OneSizeHere, NextHere, AllInChild };
Failing failing = Failing::Nowhere;
std::size_t failingSize = 0;
pid_t armedIn = 0;
// Whether a lookup awaited its answer's reader when the allocation failed.
bool lookupUnderWay = false;

}  // namespace

void* operator new(std::size_t size) {
    if ((failing == Failing::NextHere ||
         (failing == Failing::OneSizeHere && size == failingSize)) &&
        ::getpid() == armedIn) {
        failing = Failing::Nowhere;
        lookupUnderWay = keyring::readingPassword();
        throw std::bad_alloc();
    }
    if (failing == Failing::AllInChild && ::getpid() != armedIn) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The settings folder's name is this long: its copy is the settings read's first allocation of
// this many bytes and one, and nothing before it in the run allocates as much.
constexpr std::size_t kFolderLength = 1237;

// The pipes open in this process. (The database layer keeps a descriptor of its own open for the
// rest of the process from the first open on: only pipes are counted.)
int openPipeCount() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
            std::strncmp(target, "pipe:", 5) == 0)
            ++count;
    }
    ::closedir(folder);
    return count;
}

// This process's children: the lookups' children left by the programs it ran come here once
// these have ended, as it is their reaper (PR_SET_CHILD_SUBREAPER).
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    DIR* folder = ::opendir("/proc");
    if (folder == nullptr) return children;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid …: the name may hold spaces and parentheses.
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream rest(line.substr(end + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == ::getpid()) children.push_back(pid);
    }
    ::closedir(folder);
    return children;
}

// What a run is: the command line's export, the window's open of the database, or the read of
// a lookup's answer (the next allocation, the answer's room, fails).
enum class Run { CommandLineExport, WindowOpen, AnswerRead };

// The password the suite's keyring holds: longer than a text holds without an allocation.
const QByteArray keyringPassword("the keyring's own password for this suite");

// A run in a process of its own (one thread, so that the lookup starts ahead), with `fault`,
// told as lines "name=value": what it returned or threw and what it said, whether the lookup
// was under way when the allocation failed, and what it left behind: a lookup still awaiting
// its reader, a child (running, or ended and unreaped), a pipe, a child that ran on.
QMap<QString, QString> runAlone(Run run, Failing fault, bool keyringAnswers,
                                const QString& database, const QString& folder,
                                const QString& output) {
    int report[2];
    int ranOn[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(ranOn, O_CLOEXEC | O_NONBLOCK) != 0) return {};
    const pid_t harness = ::fork();
    if (harness == 0) {
        ::close(report[0]);
        if (!keyringAnswers)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/raceexport-test-bus", 1);
        const std::string settings = fault == Failing::OneSizeHere
                                         ? "/" + std::string(kFolderLength - 1, 'x')
                                         : QFile::encodeName(folder).toStdString();
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        CommandLine command;
        command.mode = CommandLine::Mode::Export;
        command.database = QFile::encodeName(database).toStdString();
        command.output = QFile::encodeName(output).toStdString();
        std::ostringstream messages;
        const int pipes = openPipeCount();
        std::string outcome;
        armedIn = ::getpid();
        failingSize = kFolderLength + 1;
        failing = run == Run::AnswerRead ? Failing::Nowhere : fault;
        try {
            if (run == Run::CommandLineExport) {
                outcome = std::to_string(runCommandLineExport(command, messages));
            } else if (run == Run::AnswerRead) {
                keyring::startReadingPassword(keyring::Wanted::Soon);
                failing = fault;
                outcome = keyring::readPassword().password;
            } else {
                keyring::startReadingPassword();
                data::connection::TADOConnection connection;
                openRaceDatabase(connection, command.database, messages);
                outcome = "opened";
            }
        } catch (const std::bad_alloc&) {
            outcome = "out of memory";
        }
        if (::getpid() != armedIn) {
            // The lookup's child, come back into the code that started it.
            (void)!::write(ranOn[1], "!", 1);
            ::_exit(0);
        }
        failing = Failing::Nowhere;
        const int left = openPipeCount() - pipes;
        int status = 0;
        const bool childLeft = ::waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
        char mark = 0;
        std::ostringstream text;
        text << "outcome=" << outcome << "\nunder way=" << lookupUnderWay
             << "\nawaiting its reader=" << keyring::readingPassword()
             << "\nchild left=" << childLeft << "\npipes left=" << left
             << "\nchild ran on=" << (::read(ranOn[0], &mark, 1) == 1)
             << "\nsaid=" << messages.str();
        const std::string bytes = text.str();
        (void)!::write(report[1], bytes.data(), bytes.size());
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(ranOn[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(buffer, n);
    }
    ::close(report[0]);
    ::close(ranOn[0]);
    int status = 0;
    ::waitpid(harness, &status, 0);
    QMap<QString, QString> facts;
    const QString reported = QString::fromUtf8(bytes);
    const qsizetype said = reported.indexOf("\nsaid=");
    for (const QString& line : reported.left(said).split('\n'))
        facts.insert(line.section('=', 0, 0), line.section('=', 1));
    if (said >= 0) facts.insert("said", reported.mid(said + 6));
    return facts;
}

}  // namespace

class TestLookupChild : public QObject {
    Q_OBJECT

  private slots:
    // The suite's keyring holds a password, stored by the program itself.
    void initTestCase() {
        const testsupport::ProgramRun stored = testsupport::runProgramWithInput(
            {"--set-password"}, keyringPassword + "\n", testsupport::environmentWithoutDisplay());
        QCOMPARE(stored.status, 0);
        QVERIFY(QString::fromUtf8(stored.out).contains("密钥环"));
    }
    void lookupEnds_data();
    void lookupEnds();
    void windowStartLeavesNoChild();
};

Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(Failing)

void TestLookupChild::lookupEnds_data() {
    QTest::addColumn<Run>("run");
    QTest::addColumn<Failing>("fault");
    QTest::addColumn<bool>("keyringAnswers");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("said");
    const QString exported = QString::fromUtf8(texts::exported.data()) + "\n";
    QTest::newRow("export, no fault")
        << Run::CommandLineExport << Failing::Nowhere << false << "0" << exported;
    QTest::newRow("export, the settings read runs out of memory")
        << Run::CommandLineExport << Failing::OneSizeHere << false << "3"
        << QString::fromUtf8(texts::outOfMemory.data()) + "\n";
    // The lookup answers nothing: the export goes on as without a keyring.
    QTest::newRow("export, the lookup's child runs out of memory")
        << Run::CommandLineExport << Failing::AllInChild << false << "0" << exported;
    QTest::newRow("window's open, no fault")
        << Run::WindowOpen << Failing::Nowhere << false << "opened"
        << "";
    QTest::newRow("window's open, the settings read runs out of memory")
        << Run::WindowOpen << Failing::OneSizeHere << false << "out of memory"
        << "";
    QTest::newRow("answer's read, no fault")
        << Run::AnswerRead << Failing::Nowhere << true << QString::fromUtf8(keyringPassword) << "";
    QTest::newRow("answer's read runs out of memory")
        << Run::AnswerRead << Failing::NextHere << true << "out of memory"
        << "";
}

void TestLookupChild::lookupEnds() {
    QFETCH(Run, run);
    QFETCH(Failing, fault);
    QFETCH(bool, keyringAnswers);
    QFETCH(QString, outcome);
    QFETCH(QString, said);
    testsupport::UnchangedFixtures fixtures;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QMap<QString, QString> facts =
        runAlone(run, fault, keyringAnswers, fixtures.path("club-nopass.mdb"), folder.path(),
                 folder.filePath("名单.xls"));
    QCOMPARE(facts.value("outcome"), outcome);
    QCOMPARE(facts.value("said"), said);
    if (fault == Failing::OneSizeHere) QCOMPARE(facts.value("under way"), QString("1"));
    QStringList left;
    for (const char* fact : {"awaiting its reader", "child left", "pipes left", "child ran on"})
        left << QString(fact) + "=" + facts.value(fact);
    QCOMPARE(left.join(", "), QString("awaiting its reader=0, child left=0, pipes left=0, "
                                      "child ran on=0"));
    QVERIFY(fixtures.check());
}

// The window's start running out of memory (in the set-up dialog's read of the settings) while
// the lookup started ahead still waits on a session bus that takes connections and never
// answers: the program says so and ends as before, and leaves no child of its own behind.
void TestLookupChild::windowStartLeavesNoChild() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray busPath = QFile::encodeName(folder.filePath("bus"));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(bus >= 0 && std::size_t(busPath.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, busPath.constData(), std::size_t(busPath.size()));
    QVERIFY(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(bus, 16) == 0);
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);

    QProcessEnvironment environment = testsupport::environmentWithoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromUtf8(busPath));
    environment.insert("XDG_CONFIG_HOME", "/" + QString(kFolderLength - 1, 'x'));
    environment.insert("LD_PRELOAD", FAILING_NEW_LIBRARY);
    environment.insert("RACEEXPORT_TEST_FAILING_NEW", QString::number(kFolderLength + 1));
    const testsupport::ProgramRun run = testsupport::runProgram({"--setup"}, environment);
    const std::vector<pid_t> left = childrenOfThisProcess();
    for (const pid_t child : left) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ::close(bus);

    QVERIFY(run.finished);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.errText(), QString("raceexport: ") + texts::outOfMemory.data() + "\n");
    QCOMPARE(left.size(), std::size_t{0});
}

QTEST_GUILESS_MAIN(TestLookupChild)
#include "tst_lookupchild.moc"
