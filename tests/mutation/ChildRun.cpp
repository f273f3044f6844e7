/*
 * Starts a program with fork and execv, feeds its standard input through a pipe and sends its two
 * outputs to files. The caller waits for the returned process id and passes the wait status to
 * childEnd; the file helpers read and write whole files as raw bytes.
 */
#include "mutation/ChildRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace mutation {

pid_t startChild(const ChildCommand& command) {
    int in[2];
    if (::pipe(in) != 0) return -1;
    // Built before the fork because allocating is not async-signal-safe. The pointers refer to
    // command's own strings, and execv needs the closing null.
    std::vector<char*> args;
    for (const std::string& a : command.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on, but putenv on the child's own copy.
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        const int out = ::open(command.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(command.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 125 means an output file could not be opened, 126 that execv failed.
        if (out < 0 || err < 0) ::_exit(125);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(out);
        ::close(err);
        // putenv keeps the pointer, and the strings last until execv. The alarm set next survives
        // execv.
        for (const std::string& e : command.env) ::putenv(const_cast<char*>(e.c_str()));
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(command.timeLimitSeconds);
        ::execv(args[0], args.data());
        ::_exit(126);
    }
    ::close(in[0]);
    // The password is short: it fits the pipe's buffer, so this never blocks.
    const char* p = command.input.data();
    std::size_t left = command.input.size();
    // write may take fewer bytes than asked, so the loop continues with the rest.
    while (left > 0) {
        const ssize_t n = ::write(in[1], p, left);
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    ::close(in[1]);
    return pid;
}

ChildEnd childEnd(int waitStatus) {
    ChildEnd end;
    if (WIFSIGNALED(waitStatus)) {
        end.signalled = true;
        end.signal = WTERMSIG(waitStatus);
        // Any death by SIGALRM counts as a timeout.
        end.timedOut = end.signal == SIGALRM;
    } else if (WIFEXITED(waitStatus)) {
        end.exitCode = WEXITSTATUS(waitStatus);
    }
    return end;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the result.
    out.close();
    return bool(out);
}

}  // namespace mutation
