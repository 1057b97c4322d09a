#pragma once
#include <windows.h>

#include <string>

#include "files/FileSteps_win.h"
#include "files/WholeFile_win.h"

namespace files {

// A run's new content, in a hidden file named ~zorvek-<pid>-<n>.tmp: the one name pattern
// that a run leaves behind when it dies, and that the next run clears up. Removed again
// unless it was put in the target's place or kept for the user.
class TempFile {
   public:
    explicit TempFile(const WholeFileApi& api) : api_(api), file_(api) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { Remove(); }

    // A new file in folder (ending in a separator); the error when none can be made.
    DWORD Create(const std::wstring& folder, const Deadline& deadline);
    static bool FolderRefusesNewFiles(DWORD error);

    HANDLE Handle() const { return file_.Handle(); }
    const std::wstring& Path() const { return path_; }
    bool CloseHandle() { return file_.Close(); }
    // The file is no longer ours to remove: it has become the target, or the user's copy.
    void Keep() { path_.clear(); }
    void Remove();

   private:
    const WholeFileApi& api_;
    OpenFile file_;
    std::wstring path_;
};

// Removes the files of the temp pattern in folder that a run left when it died: only those
// whose process is gone (or whose number now belongs to a process started after the file
// was made), and only when nobody holds them.
void RemoveInterruptedTempFiles(const WholeFileApi& api, const std::wstring& folder);

}  // namespace files
