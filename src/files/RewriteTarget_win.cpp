#include "files/RewriteTarget_win.h"

#include <aclapi.h>

#include <cstring>

#include "base/Text.h"
#include "files/InPlaceRewrite_win.h"
#include "files/RunHistory_win.h"
#include "platform/WinText_win.h"

namespace mainProc {

namespace {

// Attributes that a rewrite keeps; the archive bit is set since the content changed.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

}  // namespace

// Errors name the file as the caller gave it (UTF-8), never a global: the writer thread
// raises them too.
[[noreturn]] void Fail(std::string_view name, FileAction action, DWORD error) {
    throw RaisedError(FileErrorRecord(action, name, error));
}

void Target::Open() {
    const Deadline deadline(api_);
    DWORD error = ResolveFinalPath(api_, FullPath(Utf8ToWide(name_)), path_, deadline);
    if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
    RemoveInterruptedTempFiles(api_, FolderOf(path_));
    RemoveInterruptedTempFiles(api_, TemporaryFolder());
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    error = Attempt(deadline, [&] {
        attributes = api_.GetAttributes(path_.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES;
    });
    if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(name_, FileAction::Write, ERROR_ACCESS_DENIED);
    kept_ = (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    Take(deadline);
    state_ = Now();
}

bool Target::StillAsRead() const {
    FileState now;
    return StateAt(api_, path_, now) == ERROR_SUCCESS && now.Unchanged(state_);
}

void Target::TakeAgain() {
    Take(Deadline(api_));
    if (!Now().Unchanged(state_)) throw RaisedError(ChangedMeanwhileRecord(name_));
}

void Target::Take(const Deadline& deadline) {
    const DWORD error = Attempt(deadline, [&] { return OpenHeld(held_, path_); });
    if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
}

FileState Target::Now() const {
    FileState state;
    const DWORD error = StateOf(held_.Handle(), state);
    if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
    return state;
}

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
bool CarryOver(const Target& target, HANDLE temp) {
    const FILETIME created{static_cast<DWORD>(target.State().created),
                           static_cast<DWORD>(target.State().created >> 32)};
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
[[noreturn]] void KeepForUser(const WholeFileApi& api, const Target& target, TempFile& temp, DWORD error) {
    std::wstring kept = temp.Path();
    const std::wstring first = Joined({target.Path(), L".zorvek-new"});
    for (int serial = 1; serial <= 100; ++serial) {
        const std::wstring name = serial > 1 ? Joined({first, L"-", WideDecimal(serial)}) : first;
        if (api.Move(temp.Path().c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
            kept = name;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    temp.Keep();
    throw RaisedError(NewContentKeptRecord(target.Name(), error, WideToUtf8(kept)));
}

enum class Next { Done, WriteOverTheFile };

// After the rename failed: the new file is removed only while the user's file is still
// under its name; where nothing is, the new file takes the name; where something else is
// (a folder), the new file is kept and named. Never are both lost.
Next AfterFailedRename(const WholeFileApi& api, Target& target, TempFile& temp, DWORD error) {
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
        Fail(target.Name(), FileAction::Write, error);
    }
    try {
        target.TakeAgain();
    } catch (...) {
        temp.Remove();
        throw;
    }
    return Next::WriteOverTheFile;
}

// Makes the written new content the target's. Its own file takes the target's place in one
// rename over the old name, which the file system does in one step (Wine: one rename(2)),
// so a run that dies leaves either the old file or the new one under the name. Where the
// file must keep its identity (further names), where no new file could be made beside it,
// or where someone holds it open, the content is copied over the file itself instead.
// What the new content replaces goes to replaced, where given, for the run to be taken back.
}  // namespace

void Finish(const WholeFileApi& api, Target& target, TempFile& temp, bool writeOver, ReplacedContent* replaced) {
    // A flush that fails ends the run: the new file goes, the old one stays as it is.
    DWORD error = Flush(api, temp.Handle());
    if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
    if (!writeOver && !CarryOver(target, temp.Handle())) writeOver = true;
    if (!writeOver) {
        if (!temp.CloseHandle()) Fail(target.Name(), FileAction::Write, LastError());
        error = Attempt(Deadline(api), [&] { return api.SetAttributes(temp.Path().c_str(), target.KeptAttributes()); });
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
        // Windows and Wine refuse to rename over a file that is open, our own handle
        // included (Wine checks that no handle is open; NTFS without POSIX rename semantics
        // likewise). So the hold ends here, and a writer that takes the file in this moment
        // makes the rename fail; the hold is then taken again and checked (TakeAgain).
        target.LetGo();
        // After the path was chosen, so that the link never makes the file look linked.
        if (replaced != nullptr) replaced->Keep(target.Path(), target.Size(), ReplacedContent::How::LinkOrCopy);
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
        if (changed) throw RaisedError(ChangedMeanwhileRecord(target.Name()));
        if (error == ERROR_SUCCESS) {
            temp.Keep();
            return;
        }
        if (AfterFailedRename(api, target, temp, error) == Next::Done) return;
        // A link to the file would see the write over it: its backup is kept instead.
        if (replaced != nullptr) replaced->Drop();
    } else if (!temp.CloseHandle()) {
        Fail(target.Name(), FileAction::Write, LastError());
    }
    if (!target.StillAsRead()) throw RaisedError(ChangedMeanwhileRecord(target.Name()));
    RewriteInPlace(api, target.Held(), target.Path(), temp.Path(), replaced);
}

namespace {

// The new content's file: beside the target, or in the temporary folder where the content
// goes over the file itself (writeOver tells): for a linked file, so that the file's disk
// needs room only for what the file grows by, and where the target's folder refuses new files.
void CreateTemp(const WholeFileApi& api, const Target& target, TempFile& temp, bool& writeOver) {
    writeOver = target.Linked();
    DWORD error = temp.Create(writeOver ? TemporaryFolder() : FolderOf(target.Path()), Deadline(api));
    if (error != ERROR_SUCCESS && !writeOver && TempFile::FolderRefusesNewFiles(error)) {
        writeOver = true;
        error = temp.Create(TemporaryFolder(), Deadline(api));
    }
    if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
}

}  // namespace

// Each piece has its own time for retries: a big file may take longer than that to read.
size_t ReadPiece(const WholeFileApi& api, HANDLE file, uint64_t readAt, char* buffer, size_t capacity,
                 std::string_view name) {
    DWORD got = 0;
    const DWORD error = Attempt(Deadline(api), [&] {
        OVERLAPPED at = At(readAt);
        got = 0;
        if (api.Read(file, buffer, static_cast<DWORD>(capacity), &got, &at)) return true;
        return GetLastError() == ERROR_HANDLE_EOF;
    });
    if (error != ERROR_SUCCESS) Fail(name, FileAction::Read, error);
    return got;
}

Rewrite::Rewrite(const WholeFileApi& api, std::string_view utf8Path) : target(api, utf8Path), temp(api) {
    target.Open();
    CreateTemp(api, target, temp, writeOver);
}

}  // namespace mainProc
