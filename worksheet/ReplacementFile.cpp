#include "worksheet/ReplacementFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "worksheet/WorksheetError.h"

namespace worksheet {
namespace {

// How much of the chosen name the hidden name repeats, so that it stays within NAME_MAX.
constexpr std::size_t kNameKept = 200;

// `name` cut to at most `most` bytes, not inside a UTF-8 character.
std::string cutAtCharacter(const std::string& name, std::size_t most) {
    if (name.size() <= most) return name;
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// Eight hexadecimal digits that differ from one call to the next.
std::string randomTag() {
    static std::mt19937 numbers{std::random_device{}()};
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(numbers()));
    return tag;
}

// Whether the user may replace the existing file `path`: it must be writable for the user, and
// not read-only for everyone (which the administrator, to whom every check says yes, respects).
bool mayReplace(const std::string& path, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& fileName) : shownName_(fileName) {
    if (fileName.empty()) refuse();
    target_ = fileName;
    struct stat status {};
    if (::lstat(target_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* resolved = ::realpath(target_.c_str(), nullptr);
        if (resolved == nullptr) refuse();  // a link to nowhere
        target_ = resolved;
        std::free(resolved);
    }
    const std::size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    if (base.empty() || base == "." || base == "..") refuse();

    if (::stat(target_.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode) || !mayReplace(target_, status)) refuse();
        // Another program that holds the old file locked keeps it; while this run lasts,
        // nobody else may lock it.
        oldFile_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (oldFile_ >= 0 && ::flock(oldFile_, LOCK_EX | LOCK_NB) != 0) refuse();
    } else if (errno != ENOENT) {
        refuse();
    }

    const std::string prefix = folder_ + "/." + cutAtCharacter(base, kNameKept) + ".";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string candidate = prefix + randomTag();
        // 0666 as for any new file: the user's umask decides what is left of it.
        fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            newPath_ = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) refuse();
    file_.emplace(fd);
    // Nobody else may use the new file until the run is over.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) refuse();
}

ReplacementFile::~ReplacementFile() { close(); }

void ReplacementFile::refuse() {
    close();
    throw cannotCreateFile(shownName_);
}

void ReplacementFile::write(const unsigned char* data, std::size_t size) {
    if (!file_) throw writeFailed();
    file_->write(data, size);
}

void ReplacementFile::complete() {
    if (!file_ || newPath_.empty()) throw writeFailed();
    file_->syncAndClose();
    if (::rename(newPath_.c_str(), target_.c_str()) != 0) throw cannotCreateFile(shownName_);
    newPath_.clear();
    // The rename itself reaches the disk with the folder; the file is in place either way.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    close();
}

void ReplacementFile::close() noexcept {
    if (file_) file_->close();
    if (!newPath_.empty()) {
        ::unlink(newPath_.c_str());
        newPath_.clear();
    }
    if (oldFile_ >= 0) {
        ::close(oldFile_);
        oldFile_ = -1;
    }
}

}  // namespace worksheet
