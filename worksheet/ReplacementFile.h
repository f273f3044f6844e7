#pragma once
// The output file under the name the user chose, for any format. The bytes go into a new hidden
// file in the same folder; only once that file is complete does it take the chosen name,
// replacing any old file of that name in one rename(). Until then the old file stays exactly as
// it was, and a run that fails, or a signal that ends the program, leaves nothing behind.
#include <optional>
#include <string>
#include <vector>

#include "resultset/FileIdentity.h"
#include "worksheet/FileStream.h"
#include "worksheet/OutputDevice.h"
#include "worksheet/ReplacementFileSignals.h"
#include "worksheet/WorksheetError.h"

namespace worksheet {

// "不能创建文件 <name>" because another program has the old file open: it holds a record lock
// on it, or its lock file stands beside it.
class FileInUse : public WorksheetError {
  public:
    FileInUse(const std::string& fileName, std::string lockFile, long lockingProcess)
        : WorksheetError(cannotCreateFile(fileName)),
          fileName_(fileName),
          lockFile_(std::move(lockFile)),
          process_(lockingProcess) {}
    // The name as the caller passed it.
    const std::string& fileName() const { return fileName_; }
    // The lock file beside the old file (".~lock.<name>#"); empty for a record lock.
    const std::string& lockFile() const { return lockFile_; }
    // The process that holds the record lock, when the system says; 0 otherwise.
    long lockingProcess() const { return process_; }

  private:
    std::string fileName_;
    std::string lockFile_;
    long process_ = 0;
};

class ReplacementFile : public OutputDevice {
  public:
    // Prepares to replace `fileName` (used exactly as passed) and creates the hidden new file,
    // with the permissions any new file gets, locked against others. A symbolic link under the
    // name is followed only where the kernel's protection of links in shared folders lets an
    // ordinary write follow it: in a folder that is sticky and writable for all, only a link
    // owned by the user or by the folder's owner; the link stays and the file it names is
    // replaced. Throws WorksheetError "不能创建文件 <fileName>", having touched nothing, when the
    // name is a folder or not a plain file, when it is one of the files `neverReplaced` (the
    // database being read, by any of its names), when a link may not be followed or leads
    // nowhere, when the old file is read-only or not the user's to write, when the folder does
    // not take a new file, and (as FileInUse) when another program has the old file open.
    ReplacementFile(const std::string& fileName,
                    const std::vector<resultset::FileIdentity>& neverReplaced);
    // Discards the new file unless it took its name.
    ~ReplacementFile() override;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // One write(2) call to the new file.
    void write(const unsigned char* data, std::size_t size) override;
    // One write(2) call to the new file for each piece.
    void writeEach(const unsigned char* data, const std::uint16_t* sizes,
                   std::size_t count) override;
    // Flushes and closes the new file ("写流出错" when either fails), then renames it to the
    // chosen name ("不能创建文件 <fileName>" when that fails).
    void complete() override;
    // Removes the new file unless complete() succeeded, and lets go of the old file.
    void close() noexcept override;

    // The hidden new file, while it exists under that name; empty afterwards.
    const std::string& newFilePath() const { return newPath_; }

  private:
    [[noreturn]] void refuse();
    [[noreturn]] void refuseInUse(std::string lockFile, long lockingProcess);
    // Refuses when a lock file stands beside `path` or another process locks the old file.
    void refuseIfInUse(const std::string& path);
    void createNewFile(const std::string& base);

    std::string shownName_;  // as the caller passed it, for the messages
    std::string target_;     // the file that is replaced: the chosen name, links followed
    std::string folder_;     // the folder of target_, where the new file is made
    std::string newPath_;    // the hidden new file while it exists
    int oldFile_ = -1;       // the old file, locked while the run lasts
    std::optional<FileStream> file_;
    HiddenFileRemoval removal_;
};

}  // namespace worksheet
