#pragma once
// The fixture databases a test lets the program open, and the copies it makes of them: each is
// recorded when first used and must keep its bytes and modification time. A test holds one
// (as a member checked in cleanup(), or for one function) and gets every path through it.
#include <map>
#include <memory>

#include <QString>

#include "support/UnchangedFile.h"

namespace testsupport {

class UnchangedFixtures {
  public:
    UnchangedFixtures() = default;
    // Checks every file still recorded.
    ~UnchangedFixtures() = default;
    UnchangedFixtures(const UnchangedFixtures&) = delete;
    UnchangedFixtures& operator=(const UnchangedFixtures&) = delete;

    // The fixture `name` under tests/data/fixtures.
    QString path(const QString& name);
    // The file `relative` under ../shared beside the checkout; empty (nothing recorded) when
    // it is absent.
    QString sharedPath(const QString& relative);
    // Any other file the program is given, such as a damaged copy.
    QString watch(const QString& path);
    // Copies the fixture `name` to `destination`, replacing a file there, and records the copy;
    // false on failure.
    bool copy(const QString& name, const QString& destination);
    // Checks `path` and forgets it, before the test itself replaces or removes it.
    bool release(const QString& path);
    // Fails the current test for each recorded file that changed; true when none did.
    bool check();

  private:
    std::map<QString, std::unique_ptr<UnchangedFile>> files_;
};

}  // namespace testsupport
