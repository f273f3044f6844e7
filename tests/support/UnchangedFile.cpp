/*
 * Records a file's state on construction and compares it with the file's later state, in check and
 * again on destruction. change finds the first difference, and check turns it into a test failure.
 * The flag reported_ links them: once it is set, no second failure is raised for the same file.
 */
#include "support/UnchangedFile.h"

#include <QFile>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace testsupport {

namespace {

// The file as it is now, or nothing when it is gone or cannot be read.
std::optional<FileSnapshot> readableSnapshot(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    FileSnapshot snapshot = snapshotOf(path);
    if (!snapshot.exists) return std::nullopt;
    return snapshot;
}

// Fails the running test; outside one (a guard outliving its test) ends the run as failed.
void fail(const QString& what) {
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return;
    }
    std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(what));
    // Ends the process at once with status 1, without running destructors or exit handlers.
    std::_Exit(1);
}

}  // namespace

UnchangedFile::UnchangedFile(const QString& path) : path_(path) {
    const std::optional<FileSnapshot> now = readableSnapshot(path);
    if (now) {
        recorded_ = *now;
        return;
    }
    // Nothing was recorded to compare with, so the flag keeps the destructor from failing a second
    // time.
    reported_ = true;
    fail(QStringLiteral("cannot read %1").arg(path));
}

UnchangedFile::~UnchangedFile() {
    if (!reported_) check();
}

QString UnchangedFile::change() const {
    const std::optional<FileSnapshot> now = readableSnapshot(path_);
    if (!now) return QStringLiteral("%1 is gone or unreadable").arg(path_);
    // The inode comes first, so a replacement counts as a change even when its bytes are
    // identical.
    if (now->inode != recorded_.inode)
        return QStringLiteral("%1 was replaced by another file").arg(path_);
    if (now->bytes.size() != recorded_.bytes.size())
        return QStringLiteral("%1 changed its size from %2 to %3")
            .arg(path_)
            .arg(recorded_.bytes.size())
            .arg(now->bytes.size());
    if (now->bytes != recorded_.bytes) return QStringLiteral("%1 changed its bytes").arg(path_);
    // Catches a rewrite with the same bytes, which the tests above let through.
    if (now->modifiedNs != recorded_.modifiedNs)
        return QStringLiteral("%1 changed its modification time").arg(path_);
    return QString();
}

bool UnchangedFile::check() {
    // A reported change is final: this stays false even if the file is later restored.
    if (reported_) return false;
    const QString what = change();
    if (what.isEmpty()) return true;
    reported_ = true;
    fail(what);
    return false;
}

}  // namespace testsupport
