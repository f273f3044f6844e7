#pragma once
// Runs the driver in a child process of its own, with a time limit, its standard input fed from
// a string and its output kept in files, so that a crash or a hang ends the child only.
#include <sys/types.h>

#include <string>
#include <vector>

namespace mutation {

struct ChildCommand {
    std::vector<std::string> argv;   // argv[0] is the executable's path
    std::vector<std::string> env;    // "NAME=value" items set on top of this process's own
    std::string input;               // written to the child's standard input
    std::string outputPath;          // standard output goes here
    std::string errorPath;           // standard error goes here
    unsigned timeLimitSeconds = 20;  // wall-clock limit, enforced with SIGALRM
};

// Starts the child; returns its process id, or -1 when it could not be started.
pid_t startChild(const ChildCommand& command);

struct ChildEnd {
    bool signalled = false;
    bool timedOut = false;  // killed by the time limit
    int signal = 0;
    int exitCode = 0;
};

// What a wait status says about the child's end.
ChildEnd childEnd(int waitStatus);

// A whole file, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// Writes a whole file; false on failure.
bool writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace mutation
