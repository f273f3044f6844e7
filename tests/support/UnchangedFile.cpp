#include "support/UnchangedFile.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

struct FileState {
    bool exists = false;
    QByteArray hash;
    qint64 size = -1;
    qint64 modifiedNs = -1;
};

FileState stateOf(const QString& path) {
    FileState state;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return state;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return state;
    state.exists = true;
    state.hash = hash.result();
    state.size = static_cast<qint64>(info.st_size);
    state.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

// Fails the running test; outside one (a guard outliving its test) ends the run as failed.
void fail(const QString& what) {
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return;
    }
    std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(what));
    std::_Exit(1);
}

}  // namespace

UnchangedFile::UnchangedFile(const QString& path) : path_(path) {
    const FileState state = stateOf(path);
    hash_ = state.hash;
    size_ = state.size;
    modifiedNs_ = state.modifiedNs;
    if (!state.exists) {
        reported_ = true;
        fail(QStringLiteral("cannot read %1").arg(path));
    }
}

UnchangedFile::~UnchangedFile() {
    if (!reported_) check();
}

QString UnchangedFile::change() const {
    const FileState now = stateOf(path_);
    if (!now.exists) return QStringLiteral("%1 is gone or unreadable").arg(path_);
    if (now.size != size_)
        return QStringLiteral("%1 changed its size from %2 to %3")
            .arg(path_)
            .arg(size_)
            .arg(now.size);
    if (now.hash != hash_) return QStringLiteral("%1 changed its bytes").arg(path_);
    if (now.modifiedNs != modifiedNs_)
        return QStringLiteral("%1 changed its modification time").arg(path_);
    return QString();
}

bool UnchangedFile::check() {
    if (reported_) return false;
    const QString what = change();
    if (what.isEmpty()) return true;
    reported_ = true;
    fail(what);
    return false;
}

}  // namespace testsupport
