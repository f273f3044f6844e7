#include "app/Keyring.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace keyring {
namespace {

const QString service = QStringLiteral("raceexport");
const QString key = QStringLiteral("DatabasePassword");
// A locked keyring asks the user to unlock it; an answer that takes longer is taken for none.
constexpr int answerTimeoutMs = 120 * 1000;

// Runs `job` until the keyring answers; Unavailable without an application object or answer.
// A job left without an answer deletes itself once one comes.
template <typename Job>
Outcome run(std::unique_ptr<Job>& job) {
    if (QCoreApplication::instance() == nullptr) return Outcome::Unavailable;
    job->setAutoDelete(false);
    job->setKey(key);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool answered = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&answered, &loop] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!answered) loop.exec();
    if (!answered) {
        QObject::disconnect(job.get(), &QKeychain::Job::finished, &loop, nullptr);
        job.release()->setAutoDelete(true);
        return Outcome::Unavailable;
    }
    switch (job->error()) {
        case QKeychain::NoError:
            return Outcome::Done;
        case QKeychain::EntryNotFound:
            return Outcome::NotFound;
        default:
            // The keyring's own text is English and not shown.
            return Outcome::Unavailable;
    }
}

ReadResult readHere() {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    ReadResult result;
    result.outcome = run(job);
    if (result.outcome == Outcome::Done) result.password = job->textData().toStdString();
    return result;
}

// Whether this process runs one thread only (its task folder lists one).
bool singleThreaded() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(tasks);
    return count == 1;
}

// A lookup answered by a child process: its process and the end of the pipe it answers on.
struct ChildLookup {
    pid_t child;
    int answer;
};

// Forks a child that looks the password up, sends the outcome and the password back through a
// pipe and ends; none when no child can be made. The caller must still be single-threaded. A
// lookup started `ahead` of its use runs at a lower priority than the program.
std::optional<ChildLookup> startChild(bool ahead) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        // A lookup started ahead is wanted only later: what the program does meanwhile comes
        // first.
        if (ahead) ::setpriority(PRIO_PROCESS, 0, 10);
        // The libraries' own complaints (a thread they cannot start) are not the program's.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        // A lookup started before the program made its application object makes one of its own.
        std::optional<QCoreApplication> ownApplication;
        int argc = 1;
        char name[] = "raceexport";
        char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) ownApplication.emplace(argc, argv);
        const ReadResult here = readHere();
        std::string message(1, static_cast<char>('0' + static_cast<int>(here.outcome)));
        message += here.password;
        const char* p = message.data();
        std::size_t left = message.size();
        while (left > 0) {
            const ssize_t n = ::write(ends[1], p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        std::fill(message.begin(), message.end(), '\0');
        ::_exit(0);
    }
    ::close(ends[1]);
    return ChildLookup{child, ends[0]};
}

// Waits for the child's answer and for its end.
ReadResult finishChild(const ChildLookup& lookup) {
    std::string message;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(lookup.answer, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    std::fill(buffer, buffer + sizeof buffer, '\0');
    ::close(lookup.answer);
    int status = 0;
    while (::waitpid(lookup.child, &status, 0) < 0 && errno == EINTR) {
    }
    ReadResult result;  // Unavailable unless the child answered in full
    if (!message.empty() && message[0] >= '0' && message[0] <= '2') {
        result.outcome = static_cast<Outcome>(message[0] - '0');
        if (result.outcome == Outcome::Done) result.password = message.substr(1);
    }
    std::fill(message.begin(), message.end(), '\0');
    return result;
}

// The keyring's client library leaves a thread of its own running for the rest of the process,
// and every write call of a process with a second thread costs more (the C library's
// cancellation points, the kernel's shared file table): a command-line export writes millions.
// So a process without a window, still single-threaded, asks in a child process of its own.
// With a window (the toolkit has threads already) or when no child can be made, the lookup
// runs here.
std::optional<ReadResult> readInChild() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->inherits("QGuiApplication") || !singleThreaded())
        return std::nullopt;
    const std::optional<ChildLookup> lookup = startChild(false);
    if (!lookup) return std::nullopt;
    return finishChild(*lookup);
}

// The lookup started ahead by startReadingPassword(), until readPassword() takes its answer.
std::optional<ChildLookup>& startedLookup() {
    static std::optional<ChildLookup> lookup;
    return lookup;
}

}  // namespace

void startReadingPassword() {
    if (startedLookup() || QCoreApplication::instance() != nullptr || !singleThreaded()) return;
    startedLookup() = startChild(true);
}

ReadResult readPassword() {
    if (std::optional<ChildLookup> started = std::exchange(startedLookup(), std::nullopt))
        return finishChild(*started);
    if (std::optional<ReadResult> fromChild = readInChild()) return std::move(*fromChild);
    return readHere();
}

Outcome storePassword(const std::string& password) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setTextData(QString::fromStdString(password));
    return run(job);
}

Outcome removePassword() {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    return run(job);
}

}  // namespace keyring
