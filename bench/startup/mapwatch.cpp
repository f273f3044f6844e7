// Starts a program and prints the milliseconds from just before its fork to the MapNotify of
// its first top-level window, as the X server reports it; then ends the program.
// Usage: mapwatch [--timeout SECONDS] PROGRAM [ARGUMENTS...]   (DISPLAY names the server)
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    double timeoutMs = 20000;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutMs = std::atof(argv[2]) * 1e3;
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: mapwatch [--timeout SECONDS] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "mapwatch: cannot connect to the X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t c = xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* e = xcb_request_check(x, c)) {
        std::fprintf(stderr, "mapwatch: cannot watch the root window (error %d)\n", e->error_code);
        return 2;
    }

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    if (child < 0) return 2;

    // Waits for the event with poll timeouts so that a program that never maps a window ends.
    const int fd = xcb_get_file_descriptor(x);
    double mapped = -1;
    while (mapped < 0 && nowMs() - start < timeoutMs) {
        xcb_generic_event_t* ev = xcb_poll_for_event(x);
        if (ev == nullptr) {
            if (xcb_connection_has_error(x)) break;
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 10000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "mapwatch: the program ended before mapping a window\n");
                return 1;
            }
            continue;
        }
        if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            if (m->event == root && !m->override_redirect) mapped = nowMs();
        }
        std::free(ev);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(x);
    if (mapped < 0) {
        std::fprintf(stderr, "mapwatch: no window mapped in time\n");
        return 1;
    }
    std::printf("%.3f\n", mapped - start);
    return 0;
}
