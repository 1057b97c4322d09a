#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/TempFile_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"

namespace files {

// The file a run converts: where it really is, and held from the first read to the last
// write so that others may read it but nobody else may write it. Its errors name the file as
// the caller gave it (UTF-8), which the writer thread raises them with too.
class HeldTarget {
   public:
    HeldTarget(const WholeFileApi& api, std::string_view utf8Path) : api_(api), held_(api), name_(utf8Path) {}

    // Resolves links and the name's case, clears up what interrupted runs left, and takes
    // the hold; a read-only file is refused at once, even where replacing it is allowed.
    void Open() {
        const Deadline deadline(api_);
        DWORD error = ResolveFinalPath(api_, FullPath(platform::Utf8ToWide(name_)), path_, deadline);
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
        RemoveInterruptedTempFiles(api_, FolderOf(path_));
        RemoveInterruptedTempFiles(api_, TemporaryFolder());
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        error = Attempt(deadline, [&] {
            attributes = api_.GetAttributes(path_.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES;
        });
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
        if (attributes & FILE_ATTRIBUTE_READONLY) RaiseFileError(FileAction::Write, name_, ERROR_ACCESS_DENIED);
        kept_ = (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
        Take(deadline);
        state_ = Now();
    }

    const std::wstring& Path() const { return path_; }
    // The path as the caller gave it, for the messages.
    const std::string& Name() const { return name_; }
    HANDLE Held() const { return held_.Handle(); }
    // The attributes the new content keeps; the archive bit is set since the content changed.
    DWORD KeptAttributes() const { return kept_; }
    // Further names (hard links) share the content: a new file in its place would cut them off.
    bool Linked() const { return state_.links > 1; }
    FILETIME Created() const {
        FILETIME time;
        time.dwLowDateTime = static_cast<DWORD>(state_.created);
        time.dwHighDateTime = static_cast<DWORD>(state_.created >> 32);
        return time;
    }
    uint64_t Size() const { return state_.size; }
    // The file as it was when the hold was taken: its identity, size and last write.
    const FileState& State() const { return state_; }

    // The file under the name is still the one this run read, as it read it: a program
    // that ignores the hold (one outside Windows' sharing rules) may have written it, or put
    // another file under the name.
    bool StillAsRead() const {
        FileState now;
        return StateAt(api_, path_, now) == ERROR_SUCCESS && now.Unchanged(state_);
    }

    // Lets go for the rename, which Windows refuses over a file that anyone holds open.
    void LetGo() { held_.Close(); }

    // Takes the hold again after a rename that was refused. A file that another program
    // wrote in the moment between is left as that program wrote it.
    void TakeAgain() {
        Take(Deadline(api_));
        if (!Now().Unchanged(state_)) throw base::RaisedError(ChangedMeanwhileRecord(name_));
    }

   private:
    // Attributes that a rewrite keeps.
    static constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY |
                                             FILE_ATTRIBUTE_OFFLINE;

    void Take(const Deadline& deadline) {
        const DWORD error = Attempt(deadline, [&] { return OpenHeld(held_, path_); });
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
    }
    FileState Now() const {
        FileState state;
        const DWORD error = StateOf(held_.Handle(), state);
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
        return state;
    }

    const WholeFileApi& api_;
    OpenFile held_;
    std::string name_;
    std::wstring path_;
    DWORD kept_ = FILE_ATTRIBUTE_ARCHIVE;
    FileState state_;
};

}  // namespace files
