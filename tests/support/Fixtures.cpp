#include "support/Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

QString fixturePath(const QString& name) { return QStringLiteral(TEST_DATA_DIR "/") + name; }

QString sharedPath(const QString& relative) {
    const QString path = QStringLiteral(SHARED_DIR "/") + relative;
    return QFileInfo::exists(path) ? path : QString();
}

QJsonObject fixtureDump(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        std::abort();
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace testsupport
