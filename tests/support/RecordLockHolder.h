#pragma once
// A process that holds a POSIX record lock on a file, as an office program does while the file
// is open, until it is let go (when this object goes).
#include <sys/types.h>

#include <QString>

namespace testsupport {

class RecordLockHolder {
  public:
    explicit RecordLockHolder(const QString& path);
    ~RecordLockHolder();
    RecordLockHolder(const RecordLockHolder&) = delete;
    RecordLockHolder& operator=(const RecordLockHolder&) = delete;

    bool locked() const { return locked_; }
    pid_t pid() const { return pid_; }

  private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace testsupport
