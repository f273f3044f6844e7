#include "worksheet/ReplacementFileSignals.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace worksheet {
namespace {

constexpr std::array<int, 5> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// A watched name. `claimed` reserves the slot; the handler reads `path` only while `ready`.
struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    char path[PATH_MAX]{};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads these flags");

// A few slots: one replacement runs at a time, a test may hold a few.
std::array<Slot, 8> slots;

// How many names are watched, and the dispositions the handler stands in for meanwhile;
// changed with the signals blocked.
int watched = 0;
struct sigaction before[kEndingSignals.size()];
bool replaced[kEndingSignals.size()] = {};

// Which of the signals the program was started with ignored (nohup ignores SIGHUP, say): those
// stay ignored. One that a library ignored later (a D-Bus connection ignores SIGPIPE) still
// ends the program during an export, as it would have at the start.
struct IgnoredAtStart {
    bool ignored[kEndingSignals.size()] = {};
    IgnoredAtStart() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction now {};
            ignored[i] =
                ::sigaction(kEndingSignals[i], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
        }
    }
};
const IgnoredAtStart ignoredAtStart;

extern "C" void removeHiddenFilesAndEnd(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : slots)
        if (slot.ready.load()) ::unlink(slot.path);
    // SA_RESETHAND has put back the default action and SA_NODEFER leaves the signal unblocked:
    // raised again, it ends the program as it would have at its start.
    ::raise(signal);
    errno = savedErrno;
}

void installHandlers() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        replaced[i] = false;
        if (::sigaction(kEndingSignals[i], nullptr, &before[i]) != 0) continue;
        if (ignoredAtStart.ignored[i]) continue;
        struct sigaction action {};
        action.sa_handler = removeHiddenFilesAndEnd;
        sigfillset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        replaced[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        if (replaced[i]) ::sigaction(kEndingSignals[i], &before[i], nullptr);
}

// Blocks the ending signals in this thread for one scope.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kEndingSignals) sigaddset(&set, s);
        masked_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
    }
    ~SignalsBlocked() {
        if (masked_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t old_{};
    bool masked_ = false;
};

}  // namespace

bool HiddenFileRemoval::watch(const std::string& path) {
    release();
    if (path.size() >= PATH_MAX) return false;
    const SignalsBlocked blocked;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].claimed.exchange(true)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].ready.store(true);
        slot_ = static_cast<int>(i);
        if (watched++ == 0) installHandlers();
        return true;
    }
    return false;
}

void HiddenFileRemoval::release() noexcept {
    if (slot_ < 0) return;
    const SignalsBlocked blocked;
    Slot& slot = slots[static_cast<std::size_t>(slot_)];
    slot.ready.store(false);
    slot.claimed.store(false);
    slot_ = -1;
    if (--watched == 0) restoreHandlers();
}

}  // namespace worksheet
