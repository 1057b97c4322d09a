#include "files/PutInPlace_win.h"

#include <aclapi.h>

#include <cstring>
#include <string>

#include "base/Text.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/InPlaceRewrite_win.h"
#include "platform/WinText_win.h"

namespace files {

namespace {

// A file's owner and DACL, as the file system reports them.
class Permissions {
   public:
    explicit Permissions(HANDLE file) {
        read_ = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner_,
                                nullptr, &dacl_, nullptr, &descriptor_) == ERROR_SUCCESS;
    }
    ~Permissions() { LocalFree(descriptor_); }
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

    bool Read() const { return read_; }
    bool SameOwner(const Permissions& other) const {
        return owner_ != nullptr && other.owner_ != nullptr && EqualSid(owner_, other.owner_);
    }
    // The same entries in the same order.
    bool SameDacl(const Permissions& other) const {
        if (dacl_ == nullptr || other.dacl_ == nullptr) return dacl_ == other.dacl_;
        if (dacl_->AceCount != other.dacl_->AceCount) return false;
        for (DWORD i = 0; i < dacl_->AceCount; ++i) {
            void* mine = nullptr;
            void* theirs = nullptr;
            if (!GetAce(dacl_, i, &mine) || !GetAce(other.dacl_, i, &theirs)) return false;
            const WORD size = static_cast<const ACE_HEADER*>(mine)->AceSize;
            if (size != static_cast<const ACE_HEADER*>(theirs)->AceSize || memcmp(mine, theirs, size) != 0)
                return false;
        }
        return true;
    }

   private:
    bool read_ = false;
    PSID owner_ = nullptr;
    PACL dacl_ = nullptr;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// What the new file takes over from the target before the rename: the creation time.
// Attributes are set by path, after the new file is closed. False where the new file has not
// got the target's owner and DACL from its folder already: a rename would change who may use
// the file, so the content goes over the file itself instead. The permissions are not set on
// the new file: Wine maps a DACL to a Unix mode and back with loss (the DACL read from a file
// of mode 600 gives a new file 770 or 775), and a file whose permissions differ from its
// folder's defaults is rare enough to be written over.
bool CarryOver(const HeldTarget& target, HANDLE temp) {
    const FILETIME created = target.Created();
    SetFileTime(temp, &created, nullptr, nullptr);
    const Permissions wanted(target.Held());
    if (!wanted.Read()) return true;  // nothing to keep that can be known
    const Permissions has(temp);
    return has.Read() && has.SameOwner(wanted) && has.SameDacl(wanted);
}

// A rename refused for good rather than for a moment: someone holds the target open (Wine
// and Windows then refuse to replace it), or the folder or the file system does not rename.
// The file can still be written over itself.
bool RenameRefused(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER;
}

// Moves the new content out of the temp pattern, so that no later run takes it for a
// leftover, and raises the error that names it.
[[noreturn]] void KeepForUser(const WholeFileApi& api, const HeldTarget& target, TempFile& temp, DWORD error) {
    std::wstring kept = temp.Path();
    const std::wstring first = base::Joined({target.Path(), L".zorvek-new"});
    for (int serial = 1; serial <= 100; ++serial) {
        const std::wstring name = serial > 1 ? base::Joined({first, L"-", platform::WideDecimal(serial)}) : first;
        if (api.Move(temp.Path().c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
            kept = name;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    temp.Keep();
    throw base::RaisedError(NewContentKeptRecord(target.Name(), error, platform::WideToUtf8(kept)));
}

enum class Next { Done, WriteOverTheFile };

// After the rename failed: the new file is removed only while the user's file is still
// under its name; where nothing is, the new file takes the name; where something else is
// (a folder), the new file is kept and named. Never are both lost.
Next AfterFailedRename(const WholeFileApi& api, HeldTarget& target, TempFile& temp, DWORD error) {
    const DWORD attributes = api.GetAttributes(target.Path().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD missing = GetLastError();
        if ((missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND) &&
            api.Move(temp.Path().c_str(), target.Path().c_str(), MOVEFILE_WRITE_THROUGH)) {
            temp.Keep();
            return Next::Done;
        }
        KeepForUser(api, target, temp, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) KeepForUser(api, target, temp, error);
    if (!RenameRefused(error)) {
        temp.Remove();
        RaiseFileError(FileAction::Write, target.Name(), error);
    }
    try {
        target.TakeAgain();
    } catch (...) {
        temp.Remove();
        throw;
    }
    return Next::WriteOverTheFile;
}

}  // namespace

void PutInPlace(const WholeFileApi& api, HeldTarget& target, TempFile& temp, bool writeOver) {
    // A flush that fails ends the run: the new file goes, the old one stays as it is.
    DWORD error = Flush(api, temp.Handle());
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, target.Name(), error);
    if (!writeOver && !CarryOver(target, temp.Handle())) writeOver = true;
    if (!writeOver) {
        if (!temp.CloseHandle()) RaiseFileError(FileAction::Write, target.Name(), LastError());
        error = Attempt(Deadline(api), [&] { return api.SetAttributes(temp.Path().c_str(), target.KeptAttributes()); });
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, target.Name(), error);
        // Windows and Wine refuse to rename over a file that is open, our own handle
        // included (Wine checks that no handle is open; NTFS without POSIX rename semantics
        // likewise). So the hold ends here, and a writer that takes the file in this moment
        // makes the rename fail; the hold is then taken again and checked (TakeAgain).
        target.LetGo();
        // Checked again just before each try of the rename, the moment it matters.
        bool changed = false;
        error = Attempt(
            Deadline(api),
            [&] {
                changed = !target.StillAsRead();
                return changed || api.Move(temp.Path().c_str(), target.Path().c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
            },
            RenameRefused);
        if (changed) throw base::RaisedError(ChangedMeanwhileRecord(target.Name()));
        if (error == ERROR_SUCCESS) {
            temp.Keep();
            return;
        }
        if (AfterFailedRename(api, target, temp, error) == Next::Done) return;
    } else if (!temp.CloseHandle()) {
        RaiseFileError(FileAction::Write, target.Name(), LastError());
    }
    if (!target.StillAsRead()) throw base::RaisedError(ChangedMeanwhileRecord(target.Name()));
    RewriteInPlace(api, target.Held(), target.Path(), temp.Path());
}

Rewrite::Rewrite(const WholeFileApi& api, std::string_view utf8Path) : target(api, utf8Path), temp(api) {
    target.Open();
    writeOver = target.Linked();
    DWORD error = temp.Create(writeOver ? TemporaryFolder() : FolderOf(target.Path()), Deadline(api));
    if (error != ERROR_SUCCESS && !writeOver && TempFile::FolderRefusesNewFiles(error)) {
        writeOver = true;
        error = temp.Create(TemporaryFolder(), Deadline(api));
    }
    if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Write, target.Name(), error);
}

}  // namespace files
