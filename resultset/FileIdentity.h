#pragma once
// A file on this machine as the file system tells it apart from every other: its device and its
// inode. Every name of the file, a symbolic link to it or a hard link, has the same identity.
#include <cstdint>

namespace resultset {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

}  // namespace resultset
