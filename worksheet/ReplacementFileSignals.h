#pragma once
// The hidden new file of a replacement, removed when a signal ends the program while it exists.
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (what the user, the session and a closed pipe
// send) get a handler while at least one hidden file is watched: it removes every watched file
// with async-signal-safe calls only, then ends the program as the signal would have ended it.
// A signal the program was started with ignored (under nohup, for instance) stays ignored; one
// that a library ignored since then ends the program all the same. SIGKILL cannot be caught:
// after it a hidden file can stay behind.
#include <string>

namespace worksheet {

class HiddenFileRemoval {
  public:
    HiddenFileRemoval() = default;
    // Stops watching.
    ~HiddenFileRemoval() { release(); }
    HiddenFileRemoval(const HiddenFileRemoval&) = delete;
    HiddenFileRemoval& operator=(const HiddenFileRemoval&) = delete;

    // Watches the name `path` from now on; called before the file is created, so that no
    // signal finds it made but not watched. False when no more names can be watched or the
    // name is too long (then no such file can be made either).
    bool watch(const std::string& path);
    // The file no longer has the watched name (it was renamed, removed, or never made).
    void release() noexcept;

  private:
    int slot_ = -1;
};

}  // namespace worksheet
