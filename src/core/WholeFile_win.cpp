#include "core/WholeFile_win.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionPipeline.h"
#include "core/FileErrors.h"
#include "core/FileSteps_win.h"
#include "settings/RunSettings.h"
#include "core/mainProc.h"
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

[[noreturn]] void Fail(FileAction action, DWORD error) {
    throw RaisedError(FileErrorRecord(action, TargetFile, error));
}

// The text and its ending (the closing CR LF, or nothing when the text has its own), from the
// start of the file.
DWORD WriteContent(const WholeFileApi& api, HANDLE file, std::string_view text, std::string_view ending,
                   const Deadline& deadline) {
    DWORD error = WriteAll(api, file, 0, text, deadline);
    if (error == ERROR_SUCCESS && !ending.empty()) error = WriteAll(api, file, text.size(), ending, deadline);
    return error;
}

// The digits of a number as a wide string; std::to_wstring would bring the C library's whole
// wide printf into the program.
std::wstring WideDecimal(unsigned long value) {
    const std::string digits = std::to_string(value);
    return std::wstring(digits.begin(), digits.end());
}

// The new content's file beside the target, removed again unless it replaced the target.
class TempFile {
   public:
    explicit TempFile(const WholeFileApi& api) : api_(api), file_(api) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { Remove(); }

    // A new hidden file in the target's folder, named so that it cannot clash with the
    // user's files nor with another run.
    DWORD Create(const std::wstring& target, const Deadline& deadline) {
        const std::wstring stem = FolderOf(target) + L"~zorvek-" + WideDecimal(GetCurrentProcessId()) + L"-";
        for (unsigned serial = 0;; ++serial) {
            path_ = stem + WideDecimal(serial) + L".tmp";
            if (file_.Open(path_, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN)) return ERROR_SUCCESS;
            const DWORD error = LastError();
            path_.clear();
            if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && serial < 100) continue;
            if (FolderRefusesNewFiles(error) || !deadline.Retry(error)) return error;
        }
    }
    static bool FolderRefusesNewFiles(DWORD error) {
        return error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER ||
               error == ERROR_INVALID_FUNCTION || error == ERROR_FILENAME_EXCED_RANGE;
    }

    HANDLE Handle() const { return file_.Handle(); }
    const std::wstring& Path() const { return path_; }
    bool CloseHandle() { return file_.Close(); }
    void Keep() { path_.clear(); }
    void Remove() {
        file_.Close();
        if (!path_.empty()) RemoveOwnFile(api_, std::exchange(path_, {}));
    }

   private:
    const WholeFileApi& api_;
    OpenFile file_;
    std::wstring path_;
};

// Replacing failed in a way that writing over the file may still get past: the folder
// refuses renames, the file system has no replace, or another program keeps the file
// open for writing but not for deleting.
bool ReplaceRefused(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_INVALID_PARAMETER || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

bool ReplaceImpossibleNow(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_INVALID_PARAMETER;
}

// The rf*.tmp files in a folder. Some ReplaceFileW implementations (Wine's) first move the
// target aside under such a new name, and when the replace then fails they may leave that
// file behind, empty or holding the target; Windows leaves nothing.
std::vector<std::wstring> ReplaceAsides(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"rf*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(folder + entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// After a failed replace: a target that was moved aside gets its name back, and the empty
// files the replace made are removed.
void UndoFailedReplace(const WholeFileApi& api, const std::wstring& target, const std::vector<std::wstring>& before) {
    std::vector<std::wstring> made;
    for (const std::wstring& name : ReplaceAsides(FolderOf(target))) {
        if (std::find(before.begin(), before.end(), name) == before.end()) made.push_back(name);
    }
    if (made.empty()) return;
    if (made.size() == 1 && api.GetAttributes(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND) {
        MoveFileExW(made[0].c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return;
    }
    for (const std::wstring& name : made) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow == 0 &&
            data.nFileSizeHigh == 0) {
            api.Delete(name.c_str());
        }
    }
}

// One try at putting the new file in the target's place. A replace that cannot succeed
// because another program holds the target without letting it be renamed is not even
// tried.
bool ReplaceOnce(const WholeFileApi& api, const std::wstring& target, const std::wstring& replacement) {
    OpenFile probe(api);
    if (!probe.Open(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0)) {
        return false;
    }
    probe.Close();
    const std::vector<std::wstring> before = ReplaceAsides(FolderOf(target));
    if (api.Replace(target.c_str(), replacement.c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        return true;
    }
    const DWORD error = LastError();
    UndoFailedReplace(api, target, before);
    SetLastError(error);
    return false;
}

// The target is reached through a link (a symbolic link, a junction) or has further names
// (hard links): a file put in its place would cut those ties, and the other names would
// keep the old content.
bool IsLinked(const WholeFileApi& api, const std::wstring& target, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    OpenFile file(api);
    if (!file.Open(target, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                   0)) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    return GetFileInformationByHandle(file.Handle(), &information) && information.nNumberOfLinks > 1;
}

// Sizes a buffer for a whole file; a file beyond memory is reported, not a crash.
std::string BufferFor(uint64_t size) {
    std::string bytes;
    if (size > bytes.max_size()) throw RaisedError(FileTooLargeRecord(TargetFile, size));
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw RaisedError(FileTooLargeRecord(TargetFile, size));
    } catch (const std::length_error&) {
        throw RaisedError(FileTooLargeRecord(TargetFile, size));
    }
    return bytes;
}

// A copy of the old content in the temporary folder; its path goes to backupPath.
DWORD SaveBackup(const WholeFileApi& api, std::string_view content, std::wstring& backupPath,
                 const Deadline& deadline) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH] = {};  // the size GetTempFileNameW requires
    if (GetTempPathW(MAX_PATH + 1, folder) == 0) return LastError();
    if (GetTempFileNameW(folder, L"zvk", 0, name) == 0) return LastError();
    backupPath = name;
    OpenFile backup(api);
    DWORD error = Attempt(
        deadline, [&] { return backup.Open(backupPath, GENERIC_WRITE, 0, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL); });
    if (error == ERROR_SUCCESS) error = WriteAll(api, backup.Handle(), 0, content, deadline);
    if (error == ERROR_SUCCESS) error = Flush(api, backup.Handle(), deadline);
    if (error == ERROR_SUCCESS && !backup.Close()) error = LastError();
    if (error != ERROR_SUCCESS) {
        backup.Close();
        RemoveOwnFile(api, backupPath);
    }
    return error;
}

// Writes over the file itself, for where no new file can replace it. The old content is
// kept in memory and in a backup file first; the file is first grown to its new length, so
// a full disk fails before any old byte is overwritten; a write that breaks off later is
// undone from memory, and when even that fails, the error names the backup file.
void WriteInPlace(const WholeFileApi& api, const std::wstring& target, std::string_view text, std::string_view ending,
                  const Deadline& deadline) {
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] {
        return file.Open(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    });
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
    LARGE_INTEGER size = {};
    error = Attempt(deadline, [&] { return api.GetSize(file.Handle(), &size) != FALSE; });
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
    std::string old = BufferFor(static_cast<uint64_t>(size.QuadPart));
    error = ReadAll(api, file.Handle(), old, deadline);
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
    std::wstring backup;
    error = SaveBackup(api, old, backup, deadline);
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);

    const uint64_t newLength = text.size() + ending.size();
    if (newLength > old.size()) error = SetLength(api, file.Handle(), newLength, deadline);
    if (error == ERROR_SUCCESS) {
        error = WriteContent(api, file.Handle(), text, ending, deadline);
        if (error == ERROR_SUCCESS) error = SetLength(api, file.Handle(), newLength, deadline);
        if (error == ERROR_SUCCESS) error = Flush(api, file.Handle(), deadline);
    }
    if (error != ERROR_SUCCESS) {
        // The undo gets its own time: it matters more than the write did.
        const Deadline undoDeadline(api);
        DWORD undo = WriteAll(api, file.Handle(), 0, old, undoDeadline);
        if (undo == ERROR_SUCCESS) undo = SetLength(api, file.Handle(), old.size(), undoDeadline);
        if (undo == ERROR_SUCCESS) undo = Flush(api, file.Handle(), undoDeadline);
        if (undo != ERROR_SUCCESS) {
            throw RaisedError(FileErrorRecordWithBackup(TargetFile, error, WideToUtf8(backup)));
        }
        RemoveOwnFile(api, backup);
        Fail(FileAction::Write, error);
    }
    file.Close();
    RemoveOwnFile(api, backup);
}

// The attributes of the target, which a rewrite keeps; a read-only file is never written,
// even where replacing it would be allowed.
DWORD KeptAttributes(const WholeFileApi& api, const std::wstring& target, DWORD& attributes, const Deadline& deadline) {
    const DWORD error = Attempt(deadline, [&] {
        attributes = api.GetAttributes(target.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES;
    });
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(FileAction::Write, ERROR_ACCESS_DENIED);
    return (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
}

// Makes the written new file the target: flushed, closed, given the target's attributes,
// then put in its place. False, with the new file removed, where the folder or the file
// system refuses the replace and writing over the file itself may still get past.
bool PutInPlaceOf(const WholeFileApi& api, const std::wstring& target, DWORD kept, TempFile& temp,
                  const Deadline& deadline) {
    DWORD error = Flush(api, temp.Handle(), deadline);
    if (error == ERROR_SUCCESS && !temp.CloseHandle()) error = LastError();
    // Some systems give the replaced file the new file's attributes: make them the old ones.
    if (error == ERROR_SUCCESS) {
        error = Attempt(deadline, [&] { return api.SetAttributes(temp.Path().c_str(), kept) != FALSE; });
    }
    if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
    error = Attempt(
        deadline, [&] { return ReplaceOnce(api, target, temp.Path()); }, ReplaceImpossibleNow);
    if (error == ERROR_SUCCESS) {
        temp.Keep();
        api.SetAttributes(target.c_str(), kept);
        return true;
    }
    temp.Remove();
    if (!ReplaceRefused(error)) Fail(FileAction::Write, error);
    return false;
}

// Streams the target through the conversion into a new file beside it, which then replaces
// it, so that a run holds only a piece of the file in memory. No value where the file
// cannot be replaced by a new one (it is linked, or the folder or file system refuses):
// the caller then writes over the file itself. On DigitCountExceeded or an error the target
// is untouched and the new file removed.
std::optional<ConversionOutcome> ConvertIntoNewFile(const ConversionSettings& settings) {
    const WholeFileApi& api = FileApi();
    const std::wstring target = FullPath(Utf8ToWide(TargetFile));
    OpenFile source(api);
    DWORD error = Attempt(Deadline(api), [&] { return OpenForReading(source, target); });
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);

    const Deadline deadline(api);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    const DWORD kept = KeptAttributes(api, target, attributes, deadline);
    if (IsLinked(api, target, attributes)) return std::nullopt;
    TempFile temp(api);
    error = temp.Create(target, deadline);
    if (error != ERROR_SUCCESS) {
        if (TempFile::FolderRefusesNewFiles(error)) return std::nullopt;
        Fail(FileAction::Write, error);
    }

    // Each piece has its own time for retries: a big file may take longer than that to read.
    const auto read = [&](uint64_t readAt, char* buffer, size_t capacity) -> size_t {
        DWORD got = 0;
        const DWORD failed = Attempt(Deadline(api), [&] {
            OVERLAPPED at = At(readAt);
            got = 0;
            if (api.Read(source.Handle(), buffer, static_cast<DWORD>(capacity), &got, &at)) return true;
            return GetLastError() == ERROR_HANDLE_EOF;
        });
        if (failed != ERROR_SUCCESS) Fail(FileAction::Read, failed);
        return got;
    };
    const auto write = [&api, file = temp.Handle()](uint64_t at, std::string_view bytes) {
        const DWORD failed = WriteAll(api, file, at, bytes, Deadline(api));
        if (failed != ERROR_SUCCESS) Fail(FileAction::Write, failed);
    };
    const auto endAt = [&api, file = temp.Handle()](uint64_t length) {
        const DWORD failed = SetLength(api, file, length, Deadline(api));
        if (failed != ERROR_SUCCESS) Fail(FileAction::Write, failed);
    };
    if (ConversionPipeline(read, write, endAt).Run(settings) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    source.Close();
    if (!PutInPlaceOf(api, target, kept, temp, Deadline(api))) return std::nullopt;
    return ConversionOutcome::Converted;
}

// The new content goes completely into a flushed file beside the target, which then
// replaces the target, keeping its attributes and (on Windows) its security and creation
// time; a failure at any point leaves the old content in place and the new file removed.
// Only where the folder or the file system refuses that, or where the file is linked, does
// WriteInPlace write over the file itself.
void ReplaceContent(std::string_view text, std::string_view ending) {
    const WholeFileApi& api = FileApi();
    const Deadline deadline(api);
    const std::wstring target = FullPath(Utf8ToWide(TargetFile));
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    const DWORD kept = KeptAttributes(api, target, attributes, deadline);
    if (IsLinked(api, target, attributes)) {
        WriteInPlace(api, target, text, ending, deadline);
        return;
    }
    TempFile temp(api);
    DWORD error = temp.Create(target, deadline);
    if (error == ERROR_SUCCESS) {
        error = WriteContent(api, temp.Handle(), text, ending, deadline);
        if (error != ERROR_SUCCESS) Fail(FileAction::Write, error);
        if (PutInPlaceOf(api, target, kept, temp, deadline)) return;
    } else if (!TempFile::FolderRefusesNewFiles(error)) {
        Fail(FileAction::Write, error);
    }
    WriteInPlace(api, target, text, ending, deadline);
}

}  // namespace

std::string ReadWholeFile() {
    const WholeFileApi& api = FileApi();
    const Deadline deadline(api);
    const std::wstring path = Utf8ToWide(TargetFile);
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return OpenForReading(file, path); });
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    LARGE_INTEGER size = {};
    error = Attempt(deadline, [&] { return api.GetSize(file.Handle(), &size) != FALSE; });
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    std::string bytes = BufferFor(static_cast<uint64_t>(size.QuadPart));
    error = ReadAll(api, file.Handle(), bytes, deadline);
    if (error != ERROR_SUCCESS) Fail(FileAction::Read, error);
    return bytes;
}

void WriteWholeFile(std::string_view text) { ReplaceContent(text, kLineBreak); }

ConversionOutcome ConvertTargetFile(const ConversionSettings& settings) {
    if (const auto outcome = ConvertIntoNewFile(settings)) return *outcome;
    // The file must keep its identity: converted whole in memory and written over itself.
    std::string converted;
    if (BuildConvertedText(ReadWholeFile(), settings, converted) == ConversionOutcome::DigitCountExceeded) {
        return ConversionOutcome::DigitCountExceeded;
    }
    ReplaceContent(converted, {});
    return ConversionOutcome::Converted;
}

}  // namespace mainProc
