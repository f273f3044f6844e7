#pragma once
// The worksheet file under the name the user chose. The rows go into a new hidden file in the
// same folder; only once that file is complete does it take the chosen name, replacing any old
// file of that name in one rename(). Until then the old file stays exactly as it was, and a run
// that fails leaves nothing behind.
#include <optional>
#include <string>

#include "worksheet/FileStream.h"
#include "worksheet/OutputDevice.h"

namespace worksheet {

class ReplacementFile : public OutputDevice {
  public:
    // Prepares to replace `fileName` (used exactly as passed; a symbolic link is followed, so
    // the link stays and the file it names is replaced) and creates the hidden new file, with
    // the permissions any new file gets, locked against others. Throws WorksheetError
    // "不能创建文件 <fileName>", having touched nothing, when the name is a folder or not a
    // plain file, when the old file is read-only or not the user's to write, when another
    // program holds the old file locked, or when the folder does not take a new file.
    explicit ReplacementFile(const std::string& fileName);
    // Discards the new file unless it took its name.
    ~ReplacementFile() override;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // One write(2) call to the new file.
    void write(const unsigned char* data, std::size_t size) override;
    // Flushes and closes the new file ("写流出错" when either fails), then renames it to the
    // chosen name ("不能创建文件 <fileName>" when that fails).
    void complete() override;
    // Removes the new file unless complete() succeeded, and lets go of the old file.
    void close() noexcept override;

    // The hidden new file, while it exists under that name; empty afterwards.
    const std::string& newFilePath() const { return newPath_; }

  private:
    [[noreturn]] void refuse();

    std::string shownName_;  // as the caller passed it, for the messages
    std::string target_;     // the file that is replaced: the chosen name, a link followed
    std::string folder_;     // the folder of target_, where the new file is made
    std::string newPath_;    // the hidden new file while it exists
    int oldFile_ = -1;       // the old file, locked while the run lasts
    std::optional<FileStream> file_;
};

}  // namespace worksheet
