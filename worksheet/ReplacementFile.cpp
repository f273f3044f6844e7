#include "worksheet/ReplacementFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace worksheet {
namespace {

// How much of the chosen name the hidden name repeats, so that it stays within NAME_MAX.
constexpr std::size_t kNameKept = 200;
// The most links followed one after the other, as the kernel allows.
constexpr int kMostLinks = 40;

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

// The folder part of `path` ("." for a bare name) and the name after its last "/".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the user may replace the existing file `path`: it must be writable for the user, and
// not read-only for everyone (which the administrator, to whom every check says yes, respects).
bool mayReplace(const std::string& path, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The file that `name` stands for once the symbolic links under it are followed, or nothing
// when one may not be followed or leads nowhere. A link is followed as the kernel follows one
// for a write where it protects links (fs.protected_symlinks): in a folder that is sticky and
// writable for all, only when the link belongs to the user or to the folder's owner, so that
// a link planted in a shared folder cannot point a write at the user's own files.
std::optional<std::string> followLinks(std::string path) {
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0) {
            if (hop == 0) return path;  // no file yet, or one the later checks refuse
            return std::nullopt;        // a link to nowhere
        }
        if (!S_ISLNK(link.st_mode)) return path;
        const std::string folder = folderOf(path);
        struct stat shared {};
        if (::stat(folder.c_str(), &shared) != 0) return std::nullopt;
        if ((shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0 &&
            link.st_uid != ::geteuid() && link.st_uid != shared.st_uid)
            return std::nullopt;
        std::string target(static_cast<std::size_t>(std::max<off_t>(link.st_size, 0)) + 256, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folder + "/" + target;
    }
    return std::nullopt;  // a loop, or too many links
}

// The lock file that a program which has `path` open writes beside it, as the office suites
// do: ".~lock.<name>#".
std::string lockFileOf(const std::string& path) {
    const std::string folder = folderOf(path);
    return (folder == "." && path.find('/') == std::string::npos ? std::string() : folder + "/") +
           ".~lock." + baseOf(path) + "#";
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& fileName,
                                 const std::vector<resultset::FileIdentity>& neverReplaced)
    : shownName_(fileName) {
    if (fileName.empty()) refuse();
    std::optional<std::string> followed = followLinks(fileName);
    if (!followed) refuse();
    target_ = std::move(*followed);
    const std::string base = baseOf(target_);
    folder_ = folderOf(target_);
    if (base.empty() || base == "." || base == "..") refuse();

    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        const resultset::FileIdentity old{static_cast<std::uint64_t>(status.st_dev),
                                          static_cast<std::uint64_t>(status.st_ino)};
        if (std::find(neverReplaced.begin(), neverReplaced.end(), old) != neverReplaced.end())
            refuse();
        if (!S_ISREG(status.st_mode) || !mayReplace(target_, status)) refuse();
        // Another program that holds the old file locked keeps it; while this run lasts,
        // nobody else may lock it.
        oldFile_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (oldFile_ >= 0 && ::flock(oldFile_, LOCK_EX | LOCK_NB) != 0) refuseInUse({}, 0);
        refuseIfInUse(fileName);
        if (target_ != fileName) refuseIfInUse(target_);
    } else if (errno != ENOENT) {
        refuse();
    }
    createNewFile(base);
}

void ReplacementFile::refuseIfInUse(const std::string& path) {
    const std::string lockFile = lockFileOf(path);
    if (exists(lockFile)) refuseInUse(lockFile, 0);
    if (oldFile_ < 0) return;
    // A record lock of any other process, for reading or writing, on any part of the file.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(oldFile_, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        refuseInUse({}, probe.l_pid > 0 ? static_cast<long>(probe.l_pid) : 0);
}

void ReplacementFile::createNewFile(const std::string& base) {
    const std::string prefix = folder_ + "/." + cutAtCharacter(base, kNameKept) + ".";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string candidate = prefix + randomTag();
        // Watched before it exists, so that a signal never finds it made but not watched.
        if (!removal_.watch(candidate)) break;
        // 0666 as for any new file: the user's umask decides what is left of it.
        fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            newPath_ = candidate;
        } else {
            removal_.release();
            if (errno != EEXIST) break;
        }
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

void ReplacementFile::refuseInUse(std::string lockFile, long lockingProcess) {
    close();
    throw FileInUse(shownName_, std::move(lockFile), lockingProcess);
}

void ReplacementFile::write(const unsigned char* data, std::size_t size) {
    if (!file_) throw writeFailed();
    file_->write(data, size);
}

void ReplacementFile::writeEach(const unsigned char* data, const std::uint16_t* sizes,
                                std::size_t count) {
    if (!file_) throw writeFailed();
    file_->writeEach(data, sizes, count);
}

void ReplacementFile::complete() {
    if (!file_ || newPath_.empty()) throw writeFailed();
    file_->syncAndClose();
    if (::rename(newPath_.c_str(), target_.c_str()) != 0) throw cannotCreateFile(shownName_);
    newPath_.clear();
    removal_.release();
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
    removal_.release();
    if (oldFile_ >= 0) {
        ::close(oldFile_);
        oldFile_ = -1;
    }
}

}  // namespace worksheet
