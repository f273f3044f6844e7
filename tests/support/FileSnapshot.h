#pragma once
// What a test needs to tell that a file is exactly as it was, and what a folder holds.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct FileSnapshot {
    bool exists = false;
    QByteArray bytes;
    unsigned mode = 0;  // type and permission bits
    qint64 inode = 0;
    qint64 modifiedNs = 0;  // modification time, in nanoseconds

    bool operator==(const FileSnapshot& other) const {
        return exists == other.exists && bytes == other.bytes && mode == other.mode &&
               inode == other.inode && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileSnapshot& other) const { return !(*this == other); }
};

// The file `path` as it is now (a link is not followed).
FileSnapshot snapshotOf(const QString& path);
// The names in `folder`, hidden ones included, sorted; empty when it cannot be listed.
QStringList folderEntries(const QString& folder);

}  // namespace testsupport
