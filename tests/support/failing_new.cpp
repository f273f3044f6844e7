// Loaded into the program through LD_PRELOAD by the suites that need an allocation to fail where
// nothing else can make it fail: the first allocation of RACEEXPORT_TEST_FAILING_NEW bytes (a
// number) in the process that loaded it throws std::bad_alloc; every other one is as always.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::size_t failingSize() {
    const char* value = std::getenv("RACEEXPORT_TEST_FAILING_NEW");
    return value == nullptr ? 0 : std::strtoul(value, nullptr, 10);
}

const std::size_t failing = failingSize();
const pid_t loadedIn = ::getpid();
std::atomic<bool> failed{false};

}  // namespace

void* operator new(std::size_t size) {
    if (size == failing && failing != 0 && ::getpid() == loadedIn && !failed.exchange(true))
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
