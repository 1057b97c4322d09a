#include "files/InPlaceRewrite_win.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ErrorRecord.h"
#include "base/Text.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/RewriteRecord.h"
#include "platform/WinText_win.h"

namespace mainProc {

namespace {

constexpr std::wstring_view kBackupEnd = L".backup";
constexpr std::wstring_view kRecordEnd = L".record";
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr uint64_t kLargestRecord = 64 * 1024;

std::wstring RecoveryFolderUnder(std::wstring base) {
    if (base.empty()) return base;
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    return Joined({base, L"Zorvek\\recovery\\"});
}

// The folder and its parent, made where missing.
bool MakeFolder(const std::wstring& folder) {
    for (const std::wstring& level : {FolderOf(folder.substr(0, folder.size() - 1)), folder}) {
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

uint64_t ProcessStart(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return uint64_t{created.dwHighDateTime} << 32 | created.dwLowDateTime;
}

// The writer of a record still runs. A process we may not look into is taken as running:
// its write must not be undone under it.
bool IsRunning(const RewriteRecord& record) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, record.processId);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                         (record.processStart == 0 || ProcessStart(process) == record.processStart);
    CloseHandle(process);
    return running;
}

DWORD SizeOf(const WholeFileApi& api, HANDLE file, uint64_t& size) {
    LARGE_INTEGER got = {};
    const DWORD error = Attempt(Deadline(api), [&] { return api.GetSize(file, &got) != FALSE; });
    size = static_cast<uint64_t>(got.QuadPart);
    return error;
}

// Copies the first length bytes of one file over the start of another, a piece at a time.
// Each piece has its own time for retries: a big file takes longer than that to copy.
DWORD CopyPieces(const WholeFileApi& api, HANDLE from, HANDLE to, uint64_t length, char* piece) {
    for (uint64_t done = 0; done < length;) {
        const Deadline deadline(api);
        const auto wanted = static_cast<DWORD>(std::min<uint64_t>(length - done, kConversionPieceBytes));
        DWORD got = 0;
        DWORD error = Attempt(deadline, [&] {
            OVERLAPPED at = At(done);
            got = 0;
            return api.Read(from, piece, wanted, &got, &at) != FALSE || GetLastError() == ERROR_HANDLE_EOF;
        });
        if (error != ERROR_SUCCESS) return error;
        // The source is ours or held against writers: shorter than it was means it is damaged.
        if (got == 0) return ERROR_HANDLE_EOF;
        error = WriteAll(api, to, done, {piece, got}, deadline);
        if (error != ERROR_SUCCESS) return error;
        done += got;
    }
    return ERROR_SUCCESS;
}

// Gives target exactly the first length bytes of source, flushed.
DWORD CopyWhole(const WholeFileApi& api, HANDLE source, HANDLE target, uint64_t length, char* piece) {
    DWORD error = CopyPieces(api, source, target, length, piece);
    if (error == ERROR_SUCCESS) error = SetLength(api, target, length, Deadline(api));
    if (error == ERROR_SUCCESS) error = Flush(api, target, Deadline(api));
    return error;
}

DWORD WriteSmallFile(const WholeFileApi& api, const std::wstring& path, std::string_view text) {
    const Deadline deadline(api);
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return file.Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, 0); });
    if (error == ERROR_SUCCESS) error = WriteAll(api, file.Handle(), 0, text, deadline);
    if (error == ERROR_SUCCESS) error = Flush(api, file.Handle(), deadline);
    if (error == ERROR_SUCCESS && !file.Close()) error = LastError();
    return error;
}

// Empty when the file cannot be read now (its writer may still hold it) or is too large.
std::string ReadSmallFile(const WholeFileApi& api, const std::wstring& path) {
    OpenFile file(api);
    if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0)) return {};
    uint64_t size = 0;
    if (SizeOf(api, file.Handle(), size) != ERROR_SUCCESS || size > kLargestRecord) return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (ReadAll(api, file.Handle(), text, Deadline(api)) != ERROR_SUCCESS) return {};
    return text;
}

bool IsMissing(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Final paths carry the long-path prefix \\?\, which names the same file.
    const std::wstring plainA = ShownPath(a);
    const std::wstring plainB = ShownPath(b);
    return CompareStringOrdinal(plainA.c_str(), static_cast<int>(plainA.size()), plainB.c_str(),
                                static_cast<int>(plainB.size()), TRUE) == CSTR_EQUAL;
}

// Our files with the given ending in a recovery folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder, std::wstring_view ending) {
    std::vector<std::wstring> paths;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Joined({folder, L"zorvek-*", ending}).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return paths;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(Joined({folder, entry.cFileName}));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return paths;
}

std::wstring WithEnding(const std::wstring& path, std::wstring_view from, std::wstring_view to) {
    return Joined({std::wstring_view(path).substr(0, path.size() - from.size()), to});
}

// A backup without a record: its writer died before it touched the file, or finished and
// could not remove the backup then. The backup of a running write is open without sharing,
// so that removing it fails.
void RemoveOrphanBackups(const std::wstring& folder) {
    for (const std::wstring& backup : FilesIn(folder, kBackupEnd)) {
        if (IsMissing(WithEnding(backup, kBackupEnd, kRecordEnd))) DeleteFileW(backup.c_str());
    }
}

// The copy of a file's old content in the recovery folder, and the record that names it,
// both removed when it goes out of scope unless kept. The backup stays open without
// sharing while this run lives, so that nobody else can change or remove it.
class Backup {
   public:
    explicit Backup(const WholeFileApi& api) : api_(api), file_(api) {}
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;
    ~Backup() { Remove(); }

    // Copies the first length bytes of held into a new backup, flushed, then writes and
    // flushes the record: from then on a later run can undo what this run does to target.
    DWORD Save(HANDLE held, uint64_t length, const std::wstring& target, char* piece) {
        DWORD error = Create();
        if (error == ERROR_SUCCESS) error = CopyWhole(api_, held, file_.Handle(), length, piece);
        if (error != ERROR_SUCCESS) return error;
        RewriteRecord record;
        record.processId = GetCurrentProcessId();
        record.processStart = ProcessStart(GetCurrentProcess());
        record.oldLength = length;
        record.target = WideToUtf8(target);
        record.backup = WideToUtf8(backupPath_);
        recordPath_ = WithEnding(backupPath_, kBackupEnd, kRecordEnd);
        return WriteSmallFile(api_, recordPath_, FormatRewriteRecord(record));
    }

    DWORD PutBack(HANDLE held, uint64_t length, char* piece) {
        return CopyWhole(api_, file_.Handle(), held, length, piece);
    }

    const std::wstring& Path() const { return backupPath_; }

    // Backup and record stay for the next run, which puts the old content back.
    void Keep() {
        file_.Close();
        backupPath_.clear();
        recordPath_.clear();
    }

    // The backup goes first: a record whose backup is gone tells of a finished write.
    void Remove() {
        file_.Close();
        if (!backupPath_.empty()) RemoveOwnFile(api_, std::exchange(backupPath_, {}));
        if (!recordPath_.empty()) RemoveOwnFile(api_, std::exchange(recordPath_, {}));
    }

   private:
    // A new file in the first recovery folder that takes one.
    DWORD Create() {
        DWORD error = ERROR_PATH_NOT_FOUND;
        for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
            if (folder.empty()) continue;
            if (!MakeFolder(folder)) {
                error = LastError();
                continue;
            }
            const std::wstring pid = WideDecimal(GetCurrentProcessId());
            for (unsigned serial = 0; serial < 100; ++serial) {
                backupPath_ = Joined({folder, L"zorvek-", pid, L"-", WideDecimal(serial), kBackupEnd});
                if (file_.Open(backupPath_, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL)) {
                    return ERROR_SUCCESS;
                }
                error = LastError();
                backupPath_.clear();
                if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
            }
        }
        return error;
    }

    const WholeFileApi& api_;
    OpenFile file_;
    std::wstring backupPath_;
    std::wstring recordPath_;
};

// Puts the old content of target back from the backup of an interrupted write. False when
// another run did so first.
bool PutBackInterrupted(const WholeFileApi& api, const std::wstring& target, const RewriteRecord& record,
                        const std::wstring& backupPath) {
    const auto fail = [&](DWORD error) {
        throw RaisedError(InterruptedRewriteRecord(WideToUtf8(target), error, record.backup));
    };
    OpenFile file(api);
    DWORD error = Attempt(Deadline(api), [&] {
        return file.Open(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
    });
    if (error != ERROR_SUCCESS) fail(error);
    OpenFile backup(api);
    error = Attempt(Deadline(api), [&] {
        return backup.Open(backupPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    });
    if (error == ERROR_FILE_NOT_FOUND) return false;
    if (error != ERROR_SUCCESS) fail(error);
    uint64_t size = 0;
    error = SizeOf(api, backup.Handle(), size);
    if (error == ERROR_SUCCESS && size != record.oldLength) error = ERROR_FILE_CORRUPT;
    if (error != ERROR_SUCCESS) fail(error);
    const auto piece = std::make_unique_for_overwrite<char[]>(kConversionPieceBytes);
    error = CopyWhole(api, backup.Handle(), file.Handle(), record.oldLength, piece.get());
    if (error != ERROR_SUCCESS) fail(error);
    return true;
}

}  // namespace

std::wstring RecoveryFolder() {
    const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (needed == 0) return {};
    std::wstring base(needed, L'\0');
    base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), needed));
    return RecoveryFolderUnder(base);
}

std::wstring FallbackRecoveryFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, base) == 0) return {};
    return RecoveryFolderUnder(base);
}

// The backup is complete and flushed, and the record naming it written and flushed, before
// the first byte of the target changes; the target grows first, so that a full disk fails
// before any old byte is overwritten. Memory: one piece, whatever the file's size.
void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring& target, const std::wstring& replacement) {
    const std::string name = WideToUtf8(target);
    const auto fail = [&](DWORD error) { throw RaisedError(FileErrorRecord(FileAction::Write, name, error)); };
    OpenFile source(api);
    DWORD error = Attempt(Deadline(api), [&] {
        return source.Open(replacement, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    });
    uint64_t oldLength = 0;
    uint64_t newLength = 0;
    if (error == ERROR_SUCCESS) error = SizeOf(api, held, oldLength);
    if (error == ERROR_SUCCESS) error = SizeOf(api, source.Handle(), newLength);
    if (error != ERROR_SUCCESS) fail(error);

    const auto piece = std::make_unique_for_overwrite<char[]>(kConversionPieceBytes);
    Backup backup(api);
    error = backup.Save(held, oldLength, FullPath(target), piece.get());
    if (error != ERROR_SUCCESS) fail(error);

    if (newLength > oldLength) error = SetLength(api, held, newLength, Deadline(api));
    if (error == ERROR_SUCCESS) error = CopyWhole(api, source.Handle(), held, newLength, piece.get());
    if (error == ERROR_SUCCESS) return;
    if (backup.PutBack(held, oldLength, piece.get()) != ERROR_SUCCESS) {
        const std::string backupName = WideToUtf8(backup.Path());
        backup.Keep();
        throw RaisedError(FileErrorRecordWithBackup(name, error, backupName));
    }
    fail(error);
}

// Records are looked at in both recovery folders: where the backup went depended on which
// folder took it then.
std::string MendInterruptedRewrite(const WholeFileApi& api, const std::wstring& target) {
    const std::wstring full = FullPath(target);
    std::string told;
    for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
        if (folder.empty()) continue;
        for (const std::wstring& recordPath : FilesIn(folder, kRecordEnd)) {
            const std::optional<RewriteRecord> record = ParseRewriteRecord(ReadSmallFile(api, recordPath));
            if (!record || IsRunning(*record)) continue;
            const std::wstring backupPath = Utf8ToWide(record->backup);
            if (IsMissing(backupPath)) {
                RemoveOwnFile(api, recordPath);
                continue;
            }
            if (!SamePath(Utf8ToWide(record->target), full)) continue;
            if (PutBackInterrupted(api, full, *record, backupPath))
                told = InterruptedRewriteMendedText(WideToUtf8(target));
            RemoveOwnFile(api, backupPath);
            RemoveOwnFile(api, recordPath);
        }
        RemoveOrphanBackups(folder);
    }
    return told;
}

}  // namespace mainProc
