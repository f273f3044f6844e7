#pragma once
// Where the tests find their data. A test that lets the program open a fixture database gets
// its path through UnchangedFixtures, which proves the file unchanged afterwards.
#include <QString>

namespace testsupport {

// A file under tests/data/fixtures.
QString fixturePath(const QString& name);
// A file under ../shared beside the checkout; empty when ../shared is absent.
QString sharedPath(const QString& relative);

}  // namespace testsupport
