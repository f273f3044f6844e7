/*
 * Forks a child that takes a write lock and keeps it until the destructor closes a pipe. A
 * separate process is needed because POSIX record locks do not conflict within one process.
 */
#include "support/RecordLockHolder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

namespace testsupport {

RecordLockHolder::RecordLockHolder(const QString& path) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(release_[1]);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock lock {};
        // l_len stays 0, which extends the lock from the start to the end of the file, however far
        // it grows.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release_[0], &c, 1);  // until the test lets go
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char ok = '0';
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
    ::close(ready[0]);
}

RecordLockHolder::~RecordLockHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
