#include "files/WholeFile_win.h"

#include <aclapi.h>

#include <memory>
#include <string>
#include <utility>

#include "base/Text.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionPipeline.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/InPlaceRewrite_win.h"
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

// What tells that a file is still the one a run read, with the content it read.
struct FileState {
    BY_HANDLE_FILE_INFORMATION info = {};
    bool operator==(const FileState& other) const {
        const auto& a = info;
        const auto& b = other.info;
        return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
               a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
               a.nFileSizeLow == b.nFileSizeLow && CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
    }
};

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
    bool Linked() const { return state_.info.nNumberOfLinks > 1; }
    const FILETIME& Created() const { return state_.info.ftCreationTime; }

    // Lets go for the rename, which Windows refuses over a file that anyone holds open.
    void LetGo() { held_.Close(); }

    // Takes the hold again after a rename that was refused. A file that another program
    // wrote in the moment between is left as that program wrote it.
    void TakeAgain() {
        Take(Deadline(api_));
        if (!(Now() == state_)) throw RaisedError(ChangedMeanwhileRecord(name_));
    }

   private:
    void Take(const Deadline& deadline) {
        const DWORD error = Attempt(deadline, [&] { return OpenHeld(held_, path_); });
        if (error != ERROR_SUCCESS) Fail(name_, FileAction::Read, error);
    }
    FileState Now() const {
        FileState state;
        if (!GetFileInformationByHandle(held_.Handle(), &state.info)) Fail(name_, FileAction::Read, LastError());
        return state;
    }

    const WholeFileApi& api_;
    OpenFile held_;
    std::string name_;
    std::wstring path_;
    DWORD kept_ = FILE_ATTRIBUTE_ARCHIVE;
    FileState state_;
};

// What the new file takes over from the target before the rename: the creation time and the
// permissions (inherited ones come from the folder anyway). Attributes are set by path,
// after the new file is closed. Carried as far as the file system allows.
void CarryOver(const Target& target, HANDLE temp) {
    SetFileTime(temp, &target.Created(), nullptr, nullptr);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(target.Held(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (dacl != nullptr && GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION protection =
            (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
        SetSecurityInfo(temp, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | protection, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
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
    throw RaisedError(NewContentKeptRecord(target.Name(), error, WideToUtf8(ShownPath(kept))));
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
void Finish(const WholeFileApi& api, Target& target, TempFile& temp, bool writeOver) {
    DWORD error = Flush(api, temp.Handle(), Deadline(api));
    if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
    if (!writeOver) {
        CarryOver(target, temp.Handle());
        if (!temp.CloseHandle()) Fail(target.Name(), FileAction::Write, LastError());
        error = Attempt(Deadline(api), [&] { return api.SetAttributes(temp.Path().c_str(), target.KeptAttributes()); });
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
        // Windows and Wine refuse to rename over a file that is open, our own handle
        // included (Wine checks that no handle is open; NTFS without POSIX rename semantics
        // likewise). So the hold ends here, and a writer that takes the file in this moment
        // makes the rename fail; the hold is then taken again and checked (TakeAgain).
        target.LetGo();
        error = Attempt(
            Deadline(api),
            [&] {
                return api.Move(temp.Path().c_str(), target.Path().c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
            },
            RenameRefused);
        if (error == ERROR_SUCCESS) {
            temp.Keep();
            return;
        }
        if (AfterFailedRename(api, target, temp, error) == Next::Done) return;
    } else if (!temp.CloseHandle()) {
        Fail(target.Name(), FileAction::Write, LastError());
    }
    RewriteInPlace(api, target.Held(), target.Path(), temp.Path());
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
    // Runs on the writer thread: it sees only the caller's path, through the target.
    const auto write = [&api, &target, file = temp.Handle()](uint64_t at, std::string_view bytes) {
        const DWORD error = WriteAll(api, file, at, bytes, Deadline(api));
        if (error != ERROR_SUCCESS) Fail(target.Name(), FileAction::Write, error);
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
    Finish(api, target, temp, rewrite.writeOver);
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
