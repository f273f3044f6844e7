/*
 * Builds data paths from two directories fixed at compile time; only the shared one is checked for
 * existence.
 */
#include "support/Fixtures.h"

#include <QFileInfo>

namespace testsupport {

QString fixturePath(const QString& name) { return QStringLiteral(TEST_DATA_DIR "/") + name; }

QString sharedPath(const QString& relative) {
    const QString path = QStringLiteral(SHARED_DIR "/") + relative;
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace testsupport
