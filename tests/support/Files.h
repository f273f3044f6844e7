#pragma once
// Files as the tests look at them: a file's whole content, and the process's open descriptors.
#include <QByteArray>
#include <QString>

namespace testsupport {

// The whole content of a file (empty when it cannot be read).
QByteArray readWholeFile(const QString& path);
// The number of open file descriptors of this process.
int openDescriptorCount();

}  // namespace testsupport
