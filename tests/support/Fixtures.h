#pragma once
// Where the tests find their data, and the fixtures' JSON dumps as the oracle.
#include <QJsonObject>
#include <QString>

namespace testsupport {

// A file under tests/data/fixtures.
QString fixturePath(const QString& name);
// A file under ../shared beside the checkout; empty when ../shared is absent.
QString sharedPath(const QString& relative);
// The parsed JSON dump of a fixture ("club.json" ...); fails the test run when unreadable.
QJsonObject fixtureDump(const QString& name);

}  // namespace testsupport
