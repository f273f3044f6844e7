#pragma once
// Files as the tests make and read them: a file's whole content, and the process's open
// descriptors.
#include <QByteArray>
#include <QString>

namespace testsupport {

// The whole content of a file (empty when it cannot be read).
QByteArray readWholeFile(const QString& path);
// Writes `bytes` as the whole content of `path`, making its folder where it is missing; false
// when any of it fails.
bool writeWholeFile(const QString& path, const QByteArray& bytes);
// The number of open file descriptors of this process.
int openDescriptorCount();

}  // namespace testsupport
