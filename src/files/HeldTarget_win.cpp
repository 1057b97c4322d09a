/*
 * Opens the file a run converts and keeps it held. Open resolves the file's real path, removes
 * temporary files that interrupted runs left beside it and in the temporary folder, refuses a
 * read-only file, notes which attributes to keep, takes the hold and records the file's state.
 * That recorded state is what StillAsRead and TakeAgain compare against, so a write by another
 * program is noticed.
 */
#include "files/HeldTarget_win.h"

#include "files/FileErrors.h"
#include "files/TempFile_win.h"
#include "platform/WinText_win.h"

namespace mainProc {

namespace {

// Attributes that a rewrite keeps; the archive bit is set since the content changed.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

}  // namespace

void HeldTarget::Open() {
    const Deadline deadline(api_);
    DWORD error = ResolveFinalPath(api_, FullPath(Utf8ToWide(name_)), path_, deadline);
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
    RemoveInterruptedTempFiles(api_, FolderOf(path_));
    RemoveInterruptedTempFiles(api_, TemporaryFolder());
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    error = Attempt(deadline, [&] {
        attributes = api_.GetAttributes(path_.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES;
    });
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
    // The file is refused before any hold is taken, raised as a write error with access denied.
    if (attributes & FILE_ATTRIBUTE_READONLY) RaiseFileError(FileAction::Write, name_, ERROR_ACCESS_DENIED);
    // For example, HIDDEN|NORMAL gives HIDDEN|ARCHIVE.
    kept_ = (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    Take(deadline);
    // The state is read through the held handle only after the hold is taken, so nobody can write
    // in between.
    state_ = Now();
}

FILETIME HeldTarget::Created() const {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(state_.created);
    time.dwHighDateTime = static_cast<DWORD>(state_.created >> 32);
    return time;
}

bool HeldTarget::StillAsRead() const {
    FileState now;
    return StateAt(api_, path_, now) == ERROR_SUCCESS && now.Unchanged(state_);
}

void HeldTarget::TakeAgain() {
    Take(Deadline(api_));
    // The comparison is with the state from Open, so any write while the hold was let go ends the
    // run with nothing written.
    if (!Now().Unchanged(state_)) throw RaisedError(ChangedMeanwhileRecord(name_));
}

void HeldTarget::Take(const Deadline& deadline) {
    const DWORD error = Attempt(deadline, [&] { return OpenHeld(held_, path_); });
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
}

FileState HeldTarget::Now() const {
    FileState state;
    const DWORD error = StateOf(held_.Handle(), state);
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, name_, error);
    return state;
}

}  // namespace mainProc
