#include "FramedDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

// Whether `program` is found on PATH.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string candidate = folders.substr(begin, end - begin) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

// Starts `args` with standard output and error going to /dev/null, open descriptors inherited;
// the child is ended with the test process even when that one dies. The child's id, or -1.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Runs `args` to the end; its exit status, or -1.
int run(const std::vector<std::string>& args) {
    const pid_t child = spawn(args);
    if (child < 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends `child` and waits for it.
void stop(pid_t child) {
    if (child <= 0) return;
    ::kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) == child) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace

FramedDisplay::FramedDisplay() {
    if (!onPath("Xvfb")) {
        problem_ = "Xvfb is absent";
        return;
    }
    if (!onPath("openbox")) {
        problem_ = "openbox is absent";
        return;
    }
    if (!onPath("xprop")) {
        problem_ = "xprop is absent";
        return;
    }
    if (startServer()) startWindowManager();
}

FramedDisplay::~FramedDisplay() {
    stop(windowManager_);
    stop(server_);
    if (!configFile_.empty()) std::remove(configFile_.c_str());
}

bool FramedDisplay::startServer() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        problem_ = "no pipe for Xvfb";
        return false;
    }
    const std::string screen =
        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
    // -displayfd: the server takes the first free display number and writes it when ready.
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen,
                     "-dpi", "96", "-nolisten", "tcp"});
    ::close(pipeEnds[1]);
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    while (server_ > 0 && ::poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (::read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(pipeEnds[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start";
        return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool FramedDisplay::startWindowManager() {
    // A band at the bottom kept free as a panel would be: the work area is smaller than the
    // screen. The theme and title fonts are openbox's usual ones.
    char name[] = "/tmp/framed-display-rc-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        problem_ = "no openbox configuration file";
        return false;
    }
    ::close(fd);
    configFile_ = name;
    std::ofstream(configFile_)
        << "<?xml version=\"1.0\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "  <margins><top>0</top><bottom>"
        << panelHeight
        << "</bottom><left>0</left><right>0</right></margins>\n"
           "  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout>\n"
           "    <font place=\"ActiveWindow\"><name>sans</name><size>8</size>"
           "<weight>bold</weight></font>\n"
           "    <font place=\"InactiveWindow\"><name>sans</name><size>8</size>"
           "<weight>bold</weight></font>\n"
           "  </theme>\n"
           "</openbox_config>\n";
    windowManager_ = spawn({"openbox", "--sm-disable", "--config-file", configFile_});
    for (int i = 0; i < 250 && windowManager_ > 0; ++i) {
        // The manager announces itself on the root window once it has taken the screen.
        if (run({"sh", "-c",
                 "xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA | "
                 "grep -q 'window id' && xprop -root _NET_WORKAREA | grep -q ','"}) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "openbox did not start";
    return false;
}

}  // namespace testsupport
