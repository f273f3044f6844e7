#include "app/Keyring.h"

#include <dirent.h>
#include <link.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>

#include "app/AppTexts.h"
#include "app/Environment.h"
#include "app/KeyringModule.h"
#include "app/Modules.h"
#include "app/VisibleText.h"

namespace keyring {
namespace {

// The module in this process: not tried yet, loaded, or not loadable.
struct ModuleState {
    bool tried = false;
    const ModuleCalls* calls = nullptr;
    bool outOfMemory = false;  // not loaded only for want of memory: no more than no keyring
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

// The module's calls, loaded at the first use in this process; null when it cannot be loaded.
const ModuleCalls* loadModule() {
    ModuleState& state = module();
    if (!state.tried) {
        state.tried = true;
        using Entry = const ModuleCalls* (*)();
        const ModuleEntry loaded = moduleEntry(keyringModuleName, keyringModuleEntry);
        if (loaded.entry != nullptr) state.calls = reinterpret_cast<Entry>(loaded.entry)();
        state.outOfMemory = loaded.outOfMemory;
    }
    return state.calls;
}

// A module that could not be loaded, said once.
void sayModuleMissing() {
    static bool said = false;
    if (said) return;
    said = true;
    std::cerr << texts::diagnosticPrefix
              << texts::keyringModuleMissing(visibleText(modulePath(keyringModuleName)))
              << std::endl;
}

// The module's calls here, said once when they cannot be had.
const ModuleCalls* calls() {
    const ModuleCalls* calls = loadModule();
    if (calls == nullptr && !module().outOfMemory) sayModuleMissing();
    return calls;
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

// Whether the window's toolkit is in this process (it has threads of its own then, or soon):
// among the objects mapped, its library.
bool windowToolkitLoaded() {
    return ::dl_iterate_phdr(
               [](dl_phdr_info* object, std::size_t, void*) {
                   return object->dlpi_name != nullptr &&
                                  std::strstr(object->dlpi_name, "/libQt6Gui.so") != nullptr
                              ? 1
                              : 0;
               },
               nullptr) != 0;
}

// Whether a session bus may answer; the keyring is reached through none else. The keyring's
// client libraries find the bus at DBUS_SESSION_BUS_ADDRESS, else at the socket "bus" of the
// user's runtime folder (XDG_RUNTIME_DIR, or for want of it the cache folder), else they start
// one for the X display. Without any of these the keyring is unavailable for certain, and
// nothing is loaded to find that out.
bool sessionBusMayAnswer() {
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        if (environmentSet(name)) return true;
    std::string folder = environmentValue("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = environmentValue("XDG_CACHE_HOME");
    if (folder.empty()) {
        const std::string home = environmentValue("HOME");
        if (home.empty()) return true;  // the libraries would ask the user database
        folder = home + "/.cache";
    }
    struct stat status {};
    return ::stat((folder + "/bus").c_str(), &status) == 0 || errno != ENOENT;
}

// Takes this process (the lookup's child, with the threads its libraries start) off `core`,
// where the program runs, when it may run on other cores as well.
void keepOffCore(int core) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (core < 0 || core >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof cores, &cores) != 0 ||
        !CPU_ISSET(core, &cores) || CPU_COUNT(&cores) < 2)
        return;
    CPU_CLR(core, &cores);
    ::sched_setaffinity(0, sizeof cores, &cores);
}

// What the child sends back when the module could not be loaded there.
constexpr char moduleMissingMark = '3';

// A lookup answered by a child process: its process and the end of the pipe it answers on.
struct ChildLookup {
    pid_t child;
    int answer;
};

// How a child's lookup shares the processor with the program meanwhile: not at all (the program
// only waits), behind it (the window's toolkit starts meanwhile and the answer is wanted only
// once it has), or beside it (the command line's query runs meanwhile and is as long as the
// lookup: the child and the threads its libraries start keep off the program's core, where
// there are others, so that they never take turns with it).
enum class Sharing { None, Behind, Beside };

// Forks a child that loads the module, looks the password up, sends the outcome and the
// password back through a pipe and ends; none when no child can be made. The caller must still
// be single-threaded.
std::optional<ChildLookup> startChild(Sharing sharing) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const int programsCore = sharing == Sharing::Beside ? ::sched_getcpu() : -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        if (sharing == Sharing::Behind) ::setpriority(PRIO_PROCESS, 0, 10);
        if (sharing == Sharing::Beside) keepOffCore(programsCore);
        // The libraries' own complaints (a thread they cannot start) are not the program's.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        std::string password;
        std::string message;
        // The child ends here whatever happens: an exception (a want of memory) must never take
        // it back into the program's code that made it. It then answers nothing.
        try {
            const ModuleCalls* calls = loadModule();
            const char unavailable =
                static_cast<char>('0' + static_cast<int>(Outcome::Unavailable));
            message.assign(1, module().outOfMemory ? unavailable : moduleMissingMark);
            if (calls != nullptr) {
                const int outcome = calls->read(password);
                message[0] = static_cast<char>('0' + outcome);
                if (outcome == static_cast<int>(Outcome::Done)) message += password;
            }
            const char* p = message.data();
            std::size_t left = message.size();
            while (left > 0) {
                const ssize_t n = ::write(ends[1], p, left);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        } catch (...) {
        }
        std::fill(message.begin(), message.end(), '\0');
        std::fill(password.begin(), password.end(), '\0');
        ::_exit(0);
    }
    ::close(ends[1]);
    return ChildLookup{child, ends[0]};
}

// Waits for the end of `child`.
void reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Ends the child at once, its answer unread, and closes its pipe.
void stopChild(const ChildLookup& lookup) {
    ::close(lookup.answer);
    ::kill(lookup.child, SIGKILL);
    reap(lookup.child);
}

// Waits for the child's answer and for its end.
ReadResult finishChild(const ChildLookup& lookup) {
    std::string message;
    char buffer[256];
    try {
        for (;;) {
            const ssize_t n = ::read(lookup.answer, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            message.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (...) {
        // No room for the answer (a want of memory): the rest of it is not waited for.
        std::fill(buffer, buffer + sizeof buffer, '\0');
        std::fill(message.begin(), message.end(), '\0');
        stopChild(lookup);
        throw;
    }
    std::fill(buffer, buffer + sizeof buffer, '\0');
    ::close(lookup.answer);
    reap(lookup.child);
    ReadResult result;  // Unavailable unless the child answered in full
    if (!message.empty() && message[0] >= '0' && message[0] <= '2') {
        result.outcome = static_cast<Outcome>(message[0] - '0');
        if (result.outcome == Outcome::Done) result.password = message.substr(1);
    } else if (!message.empty() && message[0] == moduleMissingMark) {
        sayModuleMissing();
    }
    std::fill(message.begin(), message.end(), '\0');
    return result;
}

// The keyring's client library leaves a thread of its own running for the rest of the process,
// and every write call of a process with a second thread costs more (the C library's
// cancellation points, the kernel's shared file table): a command-line export writes millions.
// So a process without a window, still single-threaded and without the module, asks in a child
// process of its own: the exporting process never maps the toolkit or the keyring's libraries.
// With a window (the toolkit has threads already) or when no child can be made, the lookup
// runs here.
bool lookUpInChild() { return !module().tried && !windowToolkitLoaded() && singleThreaded(); }

// The lookup started ahead by startReadingPassword(), until readPassword() takes its answer.
std::optional<ChildLookup>& startedLookup() {
    static std::optional<ChildLookup> lookup;
    return lookup;
}

}  // namespace

void startReadingPassword(Wanted wanted) {
    // Called while the toolkit may be mapped already, but before it has started.
    if (startedLookup() || module().tried || !singleThreaded() || !sessionBusMayAnswer()) return;
    startedLookup() = startChild(wanted == Wanted::Later ? Sharing::Behind : Sharing::Beside);
}

bool readingPassword() { return startedLookup().has_value(); }

void stopReadingPassword() {
    if (const std::optional<ChildLookup> started = std::exchange(startedLookup(), std::nullopt))
        stopChild(*started);
}

ReadResult readPassword() {
    if (std::optional<ChildLookup> started = std::exchange(startedLookup(), std::nullopt))
        return finishChild(*started);
    if (!sessionBusMayAnswer()) return {};
    if (lookUpInChild())
        if (const std::optional<ChildLookup> lookup = startChild(Sharing::None))
            return finishChild(*lookup);
    ReadResult result;
    if (const ModuleCalls* here = calls())
        result.outcome = static_cast<Outcome>(here->read(result.password));
    return result;
}

Outcome storePassword(const std::string& password) {
    const ModuleCalls* here = calls();
    return here == nullptr ? Outcome::Unavailable : static_cast<Outcome>(here->store(password));
}

Outcome removePassword() {
    const ModuleCalls* here = calls();
    return here == nullptr ? Outcome::Unavailable : static_cast<Outcome>(here->remove());
}

void finish() {
    if (const ModuleCalls* here = module().calls) here->finish();
}

}  // namespace keyring
