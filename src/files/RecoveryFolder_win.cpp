/*
 * Keeps the recovery folder where writes over a file itself leave their backups and records. It
 * picks the folder (local application data, else the temporary folder), makes files in it named by
 * process id and serial, writes records by a rename over the old one, and reads them back. Backups
 * and records pair by name: a backup's record has the same stem with the record ending.
 * RemoveLeftovers sweeps the folder's four kinds of file in turn and judges each by the process id
 * in its name, the record's process start and the file's last write time.
 */
#include "files/RecoveryFolder_win.h"

#include <algorithm>
#include <utility>

#include "base/Text.h"
#include "files/FileErrors.h"
#include "platform/FolderSearch_win.h"
#include "platform/WinText_win.h"

namespace files {

namespace {

constexpr std::wstring_view kPrefix = L"zorvek-";
// A record is written under this name first and renamed over the record: never half a record.
constexpr std::wstring_view kNewRecordEnd = L".record-new";
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr uint64_t kLargestRecord = 64 * 1024;
// How long a leftover that no run can use any more is kept for the user.
constexpr uint64_t kLeftoverTicks = uint64_t{kLeftoverDays} * 24 * 3600 * 1000 * kTicksPerMs;

std::wstring RecoveryFolderUnder(std::wstring base) {
    // An empty base yields an empty folder, which CreateInRecoveryFolder skips; otherwise a
    // separator is added only where the base lacks one, so the joined path never holds two.
    if (base.empty()) return base;
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    return base::Joined({base, L"Zorvek\\recovery\\"});
}

// The folder and its parent, made where missing.
bool MakeFolder(const std::wstring& folder) {
    // The folder ends in a backslash, so cutting it off makes FolderOf return the parent, which is
    // made first. An existing level counts as made. Only one level above the folder is made, so
    // the base itself must exist.
    for (const std::wstring& level : {FolderOf(folder.substr(0, folder.size() - 1)), folder}) {
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

DWORD WriteSmallFile(const WholeFileApi& api, const std::wstring& path, std::string_view text) {
    const Deadline deadline(api);
    OpenFile file(api);
    // CREATE_ALWAYS truncates an earlier file of this name, and no sharing keeps readers out while
    // it is written. The flush and close are checked, so a record that never reached the disk is
    // not renamed into place.
    DWORD error = Attempt(deadline, [&] { return file.Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, 0); });
    if (error == ERROR_SUCCESS) error = WriteAll(api, file.Handle(), 0, text, deadline);
    if (error == ERROR_SUCCESS) error = Flush(api, file.Handle());
    if (error == ERROR_SUCCESS && !file.Close()) error = LastError();
    return error;
}

// Empty when the file cannot be read now or is too large.
std::string ReadSmallFile(const WholeFileApi& api, const std::wstring& path) {
    OpenFile file(api);
    // One try, no retries: a record still held by its writer reads as empty, and
    // ParseRewriteRecord rejects empty text.
    if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0)) return {};
    uint64_t size = 0;
    if (SizeOf(api, file.Handle(), size) != ERROR_SUCCESS || size > kLargestRecord) return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (ReadAll(api, file.Handle(), text, Deadline(api)) != ERROR_SUCCESS) return {};
    return text;
}

// The process number in a name zorvek-<pid>-<n>.<ending>.
std::optional<DWORD> ProcessOfName(const std::wstring& path) {
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    std::wstring_view name = std::wstring_view(path).substr(path.find_last_of(L"\\/") + 1);
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    uint64_t pid = 0;
    size_t digits = 0;
    // At most eleven digits are read into a 64-bit value, so it cannot overflow before the DWORD
    // range check. For example, the prefix followed by "1234-0.record" gives 1234.
    for (; digits < name.size() && digits <= 10 && name[digits] >= L'0' && name[digits] <= L'9'; ++digits) {
        pid = pid * 10 + (name[digits] - L'0');
    }
    // At least one digit must be followed by a dash; a name that ends after the digits is not
    // ours.
    if (digits == 0 || digits == name.size() || name[digits] != L'-' || pid > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(pid);
}

// A leftover that no run can use any more goes once its maker is gone and it is old enough
// that the user has had time to take from it what they need.
bool Expired(const FolderEntry& entry) {
    const std::optional<DWORD> pid = ProcessOfName(entry.path);
    // A name with no process id skips this check, and only age decides.
    if (pid && ProcessMayBeAlive(*pid, entry.lastWrite)) return false;
    // The min keeps the subtraction from wrapping when the last write lies in the future; such a
    // file's age counts as zero.
    return SystemTimeNow() - std::min(SystemTimeNow(), Ticks(entry.lastWrite)) >= kLeftoverTicks;
}

// The file a record names still exists under the name it was written under.
bool RecordedFileExists(const WholeFileApi& api, const RewriteRecord& record) {
    FileState state;
    if (StateAt(api, platform::Utf8ToWide(record.target), state) != ERROR_SUCCESS) return false;
    // Comparing by volume and index means a new file now under the old name counts as gone.
    return state.volume == record.volume && state.index == record.fileIndex;
}

}  // namespace

std::wstring RecoveryFolder() {
    const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    // With no buffer, the call returns the size including the terminator. The second call returns
    // the length without it, so the resize drops the terminator. A failing second call returns 0,
    // which leaves the base empty.
    if (needed == 0) return {};
    std::wstring base(needed, L'\0');
    base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), needed));
    return RecoveryFolderUnder(base);
}

std::wstring FallbackRecoveryFolder() { return RecoveryFolderUnder(TemporaryFolder()); }

std::wstring WithEnding(const std::wstring& path, std::wstring_view from, std::wstring_view to) {
    // Assumes the path ends with from. For example, "…-3.backup" with the backup ending replaced
    // by the record ending gives "…-3.record".
    return base::Joined({std::wstring_view(path).substr(0, path.size() - from.size()), to});
}

bool IsMissing(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    // Any other error, such as access denied, counts as present, so callers keep files they cannot
    // look at.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::vector<FolderEntry> FilesIn(const std::wstring& folder, std::wstring_view ending) {
    std::vector<FolderEntry> entries;
    platform::ForEachFound(base::Joined({folder, kPrefix, L"*", ending}), [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring_view name = entry.cFileName;
        // The name is checked again so that only names that truly end with the ending are kept;
        // folders are skipped.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.ends_with(ending)) {
            entries.push_back({base::Joined({folder, name}), entry.ftLastWriteTime});
        }
        return true;
    });
    return entries;
}

DWORD CreateInRecoveryFolder(OpenFile& file, std::wstring_view ending, std::wstring& path) {
    // Returned when both folders are empty.
    DWORD error = ERROR_PATH_NOT_FOUND;
    for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
        if (folder.empty()) continue;
        if (!MakeFolder(folder)) {
            error = LastError();
            continue;
        }
        const std::wstring pid = platform::WideDecimal(GetCurrentProcessId());
        // Up to 100 serials per folder. Any error other than "exists" gives up on this folder and
        // moves on to the fallback.
        for (unsigned serial = 0; serial < 100; ++serial) {
            path = base::Joined({folder, kPrefix, pid, L"-", platform::WideDecimal(serial), ending});
            // The record's name is taken too: a record of this name is another run's.
            if (ending == kBackupEnd && !IsMissing(WithEnding(path, kBackupEnd, kRecordEnd))) continue;
            // CREATE_NEW fails where the name exists, so two runs never share a file.
            if (file.Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL)) {
                return ERROR_SUCCESS;
            }
            error = LastError();
            path.clear();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
    }
    path.clear();
    return error;
}

// The rename is not the api's: that one stands for renames over the user's file.
DWORD WriteRecord(const WholeFileApi& api, const std::wstring& path, const RewriteRecord& record) {
    // The fresh name sits beside the record, so the move is a rename within one folder. If writing
    // or moving fails, the fresh file goes and the old record stays as it was.
    const std::wstring fresh = WithEnding(path, kRecordEnd, kNewRecordEnd);
    DWORD error = WriteSmallFile(api, fresh, FormatRewriteRecord(record));
    if (error == ERROR_SUCCESS) {
        error = Attempt(Deadline(api), [&] {
            return MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
        });
    }
    if (error != ERROR_SUCCESS) RemoveOwnFile(api, fresh);
    return error;
}

std::optional<RewriteRecord> ReadRecord(const WholeFileApi& api, const std::wstring& path) {
    return ParseRewriteRecord(ReadSmallFile(api, path));
}

bool IsRunning(const RewriteRecord& record) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, record.processId);
    // Access denied means a process exists that may not be opened; any other failure is taken as
    // no such process.
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                         (record.processStart == 0 || ProcessStartTicks(process) == record.processStart);
    CloseHandle(process);
    return running;
}

void RemoveLeftovers(const WholeFileApi& api, const std::wstring& folder) {
    // A half-written record whose maker is gone is removed at once, as is one whose name holds no
    // process id.
    for (const FolderEntry& fresh : FilesIn(folder, kNewRecordEnd)) {
        const std::optional<DWORD> pid = ProcessOfName(fresh.path);
        if (!pid || !ProcessMayBeAlive(*pid, fresh.lastWrite)) RemoveOwnFile(api, fresh.path);
    }
    for (const FolderEntry& entry : FilesIn(folder, kRecordEnd)) {
        const std::optional<RewriteRecord> record = ReadRecord(api, entry.path);
        if (!record) {
            if (Expired(entry)) RemoveOwnFile(api, entry.path);
            continue;
        }
        if (IsRunning(*record)) continue;
        // A record in CopyingAside had not touched its file, so the record and its backup go as
        // soon as the writer is gone. A WritingOver record stays until it is old and its file is
        // gone, since its backup may hold the only old content.
        if (record->stage == RewriteRecord::Stage::CopyingAside ||
            (Expired(entry) && !RecordedFileExists(api, *record))) {
            RemoveOwnFile(api, platform::Utf8ToWide(record->backup));
            RemoveOwnFile(api, entry.path);
        }
    }
    for (const FolderEntry& backup : FilesIn(folder, kBackupEnd)) {
        // A backup goes only when it has no record and is old.
        if (IsMissing(WithEnding(backup.path, kBackupEnd, kRecordEnd)) && Expired(backup)) {
            RemoveOwnFile(api, backup.path);
        }
    }
    for (const FolderEntry& found : FilesIn(folder, kFoundEnd)) {
        if (Expired(found)) RemoveOwnFile(api, found.path);
    }
}

}  // namespace files
