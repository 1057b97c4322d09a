#include "files/WholeFile_win.h"

#include <aclapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/Text.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionPipeline.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/InPlaceRewrite_win.h"
#include "files/RunHistory_win.h"
#include "files/TempFile_win.h"
#include "platform/WinText_win.h"

namespace mainProc {

WholeFileApi& FileApi() {
    static WholeFileApi api;
    return api;
}

namespace {

// Attributes that a rewrite keeps; the archive bit is set since the content changed.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

// Errors name the file as the caller gave it (UTF-8), never a global: the writer thread
// raises them too.
[[noreturn]] void Fail(std::string_view name, FileAction action, DWORD error) {
    throw RaisedError(FileErrorRecord(action, name, error));
}

// The file a run converts: where it really is, and held from the first read to the last
// write so that others may read it but nobody else may write it.
class Target {
   public:
    Target(const WholeFileApi& api, std::string_view utf8Path) : api_(api), held_(api), name_(utf8Path) {}

    // Resolves links and the name's case, clears up what interrupted runs left, and takes
    // the hold; a read-only file is refused at once, even where replacing it is allowed.
    void Open() {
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

    const std::wstring& Path() const { return path_; }
    // The path as the caller gave it, for the messages.
    const std::string& Name() const { return name_; }
    HANDLE Held() const { return held_.Handle(); }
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
        if (!Now().Unchanged(state_)) throw RaisedError(ChangedMeanwhileRecord(name_));
    }

   private:
    void Take(const Deadline& deadline) {
        const DWORD error = Attempt(deadline, [&] { return OpenHeld(held_, path_); });
        if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
    }
    FileState Now() const {
        FileState state;
        const DWORD error = StateOf(held_.Handle(), state);
        if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
        return state;
    }

    const WholeFileApi& api_;
    OpenFile held_;
    std::string name_;
    std::wstring path_;
    DWORD kept_ = FILE_ATTRIBUTE_ARCHIVE;
    FileState state_;
};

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

// Whether the new content is byte for byte the old, as its pieces are written: a run that
// changes nothing writes nothing, and the file keeps its identity, times and permissions.
// Looked at until the first difference, so that a run that changes the file pays for the
// comparison of one piece only.
class SameAsOld {
   public:
    SameAsOld(const WholeFileApi& api, const Target& target) : api_(api), target_(target) {}

    // On the writer thread, piece by piece; the result is read once the pipeline has ended.
    void Compare(uint64_t at, std::string_view written) {
        if (differs_) return;
        differs_ = true;
        if (at > target_.Size() || written.size() > target_.Size() - at) return;
        old_.resize(written.size());
        DWORD got = 0;
        const DWORD error = Attempt(Deadline(api_), [&] {
            OVERLAPPED offset = At(at);
            return api_.Read(target_.Held(), old_.data(), static_cast<DWORD>(old_.size()), &got, &offset) != FALSE;
        });
        differs_ = error != ERROR_SUCCESS || got != written.size() || std::string_view(old_) != written;
        if (differs_) std::string().swap(old_);
    }

    bool Same(const WholeFileApi& api, HANDLE temp) const {
        LARGE_INTEGER length = {};
        return !differs_ && api.GetSize(temp, &length) && static_cast<uint64_t>(length.QuadPart) == target_.Size();
    }

   private:
    const WholeFileApi& api_;
    const Target& target_;
    bool differs_ = false;
    std::string old_;
};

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
void Finish(const WholeFileApi& api, Target& target, TempFile& temp, bool writeOver,
            ReplacedContent* replaced = nullptr) {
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
        if (replaced != nullptr) replaced->KeepFile(target.Path());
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

// One rewrite of a file: the target held, and the file its new content goes to. Members go in
// reverse order, so the new file is removed (unless it took the target's place) before the
// hold ends.
struct Rewrite {
    Rewrite(const WholeFileApi& api, std::string_view utf8Path) : target(api, utf8Path), temp(api) {
        target.Open();
        CreateTemp(api, target, temp, writeOver);
    }
    Target target;
    TempFile temp;
    bool writeOver = false;
};

}  // namespace

void WriteWholeFileAt(const std::string& utf8Path, std::string_view text) {
    const WholeFileApi& api = FileApi();
    Rewrite rewrite(api, utf8Path);
    Target& target = rewrite.target;
    TempFile& temp = rewrite.temp;
    DWORD error = WriteAll(api, temp.Handle(), 0, text, Deadline(api));
    if (error == ERROR_SUCCESS) error = WriteAll(api, temp.Handle(), text.size(), kLineBreak, Deadline(api));
    if (error != ERROR_SUCCESS) Fail(utf8Path, FileAction::Write, error);
    Finish(api, target, temp, rewrite.writeOver);
}

std::string MendFile(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    std::wstring path;
    if (ResolveFinalPath(api, FullPath(Utf8ToWide(utf8Path)), path, Deadline(api)) != ERROR_SUCCESS) return {};
    return MendInterruptedRewrite(api, path);
}

ConversionOutcome ConvertFile(const std::string& utf8Path, const ConversionSettings& settings) {
    const WholeFileApi& api = FileApi();
    RemoveInterruptedKeeps();
    Rewrite rewrite(api, utf8Path);
    Target& target = rewrite.target;
    TempFile& temp = rewrite.temp;

    // Each piece has its own time for retries: a big file may take longer than that to read.
    const auto read = [&api, &target](uint64_t readAt, char* buffer, size_t capacity) -> size_t {
        DWORD got = 0;
        const DWORD error = Attempt(Deadline(api), [&] {
            OVERLAPPED at = At(readAt);
            got = 0;
            if (api.Read(target.Held(), buffer, static_cast<DWORD>(capacity), &got, &at)) return true;
            return GetLastError() == ERROR_HANDLE_EOF;
        });
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Read, error);
        return got;
    };
    SameAsOld same(api, target);
    // Runs on the writer thread: it sees only the caller's path, through the target.
    const auto write = [&api, &target, &same, file = temp.Handle()](uint64_t at, std::string_view bytes) {
        const DWORD error = WriteAll(api, file, at, bytes, Deadline(api));
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
        same.Compare(at, bytes);
    };
    // A file that turns out to break its lines otherwise is converted again from its start,
    // and the new file is then cut to the new content's length.
    const auto endAt = [&api, &target, file = temp.Handle()](uint64_t length) {
        const DWORD error = SetLength(api, file, length, Deadline(api));
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
    };
    if (ConversionPipeline(read, write, endAt).Run(settings) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    if (!same.Same(api, temp.Handle())) {
        ReplacedContent replaced;
        const bool keep = KeepsHistory();
        Finish(api, target, temp, rewrite.writeOver, keep ? &replaced : nullptr);
        if (keep) replaced.Record(api, target.Path(), target.Name(), settings.RunMode);
    }
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
