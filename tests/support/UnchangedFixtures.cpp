/*
 * Keeps one UnchangedFile per path in files_. path(), sharedPath() and copy() all record through
 * watch(), which makes the entry on first use and leaves it alone afterwards. release() checks and
 * drops one entry, and check() goes over those that remain.
 */
#include "support/UnchangedFixtures.h"

#include <QFile>
#include <QFileInfo>

#include "support/Fixtures.h"

namespace testsupport {

QString UnchangedFixtures::path(const QString& name) { return watch(fixturePath(name)); }

QString UnchangedFixtures::sharedPath(const QString& relative) {
    const QString path = testsupport::sharedPath(relative);
    return path.isEmpty() ? path : watch(path);
}

QString UnchangedFixtures::watch(const QString& path) {
    // The absolute path is the key, so a relative and an absolute spelling share one record.
    const QString key = QFileInfo(path).absoluteFilePath();
    if (files_.find(key) == files_.end())
        files_.emplace(key, std::make_unique<UnchangedFile>(path));
    return path;
}

bool UnchangedFixtures::copy(const QString& name, const QString& destination) {
    // An earlier copy is checked before it goes; QFile::copy() does not overwrite, hence the
    // removal that follows.
    if (!release(destination)) return false;
    QFile::remove(destination);
    if (!QFile::copy(fixturePath(name), destination)) return false;
    watch(destination);
    return true;
}

bool UnchangedFixtures::release(const QString& path) {
    const auto it = files_.find(QFileInfo(path).absoluteFilePath());
    if (it == files_.end()) return true;
    const bool unchanged = it->second->check();
    files_.erase(it);
    return unchanged;
}

bool UnchangedFixtures::check() {
    bool unchanged = true;
    // The call stands left of && so that each file is checked even after one has failed.
    for (auto& entry : files_) unchanged = entry.second->check() && unchanged;
    return unchanged;
}

}  // namespace testsupport
