/*
 * Records a file's state for a later comparison and lists folders, hidden entries included.
 */
#include "support/FileSnapshot.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace testsupport {

FileSnapshot snapshotOf(const QString& path) {
    FileSnapshot snapshot;
    struct stat status {};
    // A path that cannot be examined gives the default snapshot, with `exists` false.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return snapshot;
    snapshot.exists = true;
    snapshot.mode = status.st_mode;
    snapshot.inode = static_cast<qint64>(status.st_ino);
    snapshot.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    QFile file(path);
    // Only regular files are opened: reading through a link would follow it, and opening a pipe
    // could block.
    if (S_ISREG(status.st_mode) && file.open(QIODevice::ReadOnly)) snapshot.bytes = file.readAll();
    return snapshot;
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace testsupport
