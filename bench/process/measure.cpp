// Runs one program as a whole process and reports what that process alone cost: the wall time
// from just before its fork to its end, its user and system time and its own peak resident set,
// all from wait4 on that child. This wrapper is small (libc only, nothing allocated), so the
// resident set that the kernel carries from the forking process into the child's figure is this
// wrapper's few hundred KiB, not the harness's; a run of /bin/true shows that base.
// Usage: bench_measure RESULT_FILE PROGRAM [ARGUMENTS...]
// RESULT_FILE gets one line: "wall_s user_s sys_s maxrss_kib status"; the program's standard
// streams are this wrapper's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_measure RESULT_FILE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) return 2;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 2;
    std::fprintf(out, "%.6f %.6f %.6f %ld %d\n", seconds(end) - seconds(start),
                 seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss, code);
    return std::fclose(out) == 0 ? 0 : 2;
}
