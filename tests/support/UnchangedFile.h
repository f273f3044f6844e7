#pragma once
// Proof that the program leaves a database file alone: a file's bytes and modification time,
// recorded once and compared with the file as it is later.
#include <QString>

#include "support/FileSnapshot.h"

namespace testsupport {

class UnchangedFile {
  public:
    // Records `path` as it is now.
    explicit UnchangedFile(const QString& path);
    // Checks the file once more unless a change was already reported.
    ~UnchangedFile();
    UnchangedFile(const UnchangedFile&) = delete;
    UnchangedFile& operator=(const UnchangedFile&) = delete;

    const QString& path() const { return path_; }
    // What changed since the file was recorded; empty when nothing did.
    QString change() const;
    // Fails the current test when the file changed; true when it did not.
    bool check();

  private:
    QString path_;
    FileSnapshot recorded_;
    bool reported_ = false;
};

}  // namespace testsupport
