/*
 * Keeps libmdb apart from the process's environment variables and output. Nested QuietOutput
 * objects share one depth count, so only the outermost redirects and restores.
 */
#include "data/jet/MdbLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace data::jet {

namespace {
int quietDepth = 0;
int devNull = -1;
}  // namespace

void prepareMdbEnvironment() {
    static const bool done = [] {
        ::unsetenv("MDBOPTS");
        ::unsetenv("MDBICONV");
        ::unsetenv("MDBPATH");
        return true;
    }();
    (void)done;
}

QuietOutput::QuietOutput() {
    if (quietDepth++ > 0) return;
    outer_ = true;
    if (devNull < 0) devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return;
    // Text buffered earlier must go out now, or it would end in /dev/null.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies start at 3, so they cannot take a closed standard descriptor's number.
    savedOut_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    savedErr_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (savedOut_ >= 0) ::dup2(devNull, 1);
    if (savedErr_ >= 0) ::dup2(devNull, 2);
}

QuietOutput::~QuietOutput() {
    --quietDepth;
    if (!outer_) return;
    // Text still buffered from libmdb must reach /dev/null before the descriptors are put back.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedOut_ >= 0) {
        ::dup2(savedOut_, 1);
        ::close(savedOut_);
    }
    if (savedErr_ >= 0) {
        ::dup2(savedErr_, 2);
        ::close(savedErr_);
    }
}

}  // namespace data::jet
