#include "files/InPlaceRewrite_win.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ErrorRecord.h"
#include "base/Text.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/RewriteRecord.h"
#include "files/RunHistory_win.h"
#include "platform/WinText_win.h"

namespace mainProc {

namespace {

constexpr std::wstring_view kPrefix = L"zorvek-";
constexpr std::wstring_view kBackupEnd = L".backup";
constexpr std::wstring_view kRecordEnd = L".record";
// A record is written under this name first and renamed over the record: never half a record.
constexpr std::wstring_view kNewRecordEnd = L".record-new";
// What a mend found under the file's name before it put the old content back.
constexpr std::wstring_view kFoundEnd = L".found";
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr uint64_t kLargestRecord = 64 * 1024;
constexpr uint64_t kTicksPerMs = 10000;
// How long a leftover that no run can use any more is kept for the user.
constexpr uint64_t kLeftoverTicks = uint64_t{kLeftoverDays} * 24 * 3600 * 1000 * kTicksPerMs;

std::wstring FolderUnder(std::wstring base, std::wstring_view leaf) {
    if (base.empty()) return base;
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    return Joined({base, L"Zorvek\\", leaf});
}

uint64_t ProcessStart(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return Ticks(created);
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

// Called before each piece goes over the target; a failure stops the copy.
class BeforeWrite {
   public:
    virtual DWORD Renew() = 0;

   protected:
    ~BeforeWrite() = default;
};

// Copies the first length bytes of one file over the start of another, a piece at a time.
// Each piece has its own time for retries: a big file takes longer than that to copy.
DWORD CopyPieces(const WholeFileApi& api, HANDLE from, HANDLE to, uint64_t length, char* piece, BeforeWrite* lease) {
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
        if (lease != nullptr && (error = lease->Renew()) != ERROR_SUCCESS) return error;
        error = WriteAll(api, to, done, {piece, got}, deadline);
        if (error != ERROR_SUCCESS) return error;
        done += got;
    }
    return ERROR_SUCCESS;
}

// Gives target exactly the first length bytes of source, flushed.
DWORD CopyWhole(const WholeFileApi& api, HANDLE source, HANDLE target, uint64_t length, char* piece,
                BeforeWrite* lease = nullptr) {
    DWORD error = CopyPieces(api, source, target, length, piece, lease);
    if (error == ERROR_SUCCESS && lease != nullptr) error = lease->Renew();
    if (error == ERROR_SUCCESS) error = SetLength(api, target, length, Deadline(api));
    if (error == ERROR_SUCCESS) error = Flush(api, target);
    return error;
}

DWORD WriteSmallFile(const WholeFileApi& api, const std::wstring& path, std::string_view text) {
    const Deadline deadline(api);
    OpenFile file(api);
    DWORD error = Attempt(deadline, [&] { return file.Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, 0); });
    if (error == ERROR_SUCCESS) error = WriteAll(api, file.Handle(), 0, text, deadline);
    if (error == ERROR_SUCCESS) error = Flush(api, file.Handle());
    if (error == ERROR_SUCCESS && !file.Close()) error = LastError();
    return error;
}

std::wstring WithEnding(const std::wstring& path, std::wstring_view from, std::wstring_view to) {
    return Joined({std::wstring_view(path).substr(0, path.size() - from.size()), to});
}

// A record is written whole under a name of its own, then renamed over the old one in one
// step: a reader finds the old record or the new one, never a part. The rename is not the
// api's: that one stands for renames over the user's file.
DWORD WriteRecord(const WholeFileApi& api, const std::wstring& path, const RewriteRecord& record) {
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

// Empty when the file cannot be read now or is too large.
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

struct FolderEntry {
    std::wstring path;
    FILETIME lastWrite;
};

// Our files with the given ending in a recovery folder.
std::vector<FolderEntry> FilesIn(const std::wstring& folder, std::wstring_view ending) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Joined({folder, kPrefix, L"*", ending}).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring_view name = entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.ends_with(ending)) {
            entries.push_back({Joined({folder, name}), entry.ftLastWriteTime});
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return entries;
}

// The process number in a name zorvek-<pid>-<n>.<ending>.
std::optional<DWORD> ProcessOfName(const std::wstring& path) {
    std::wstring_view name = std::wstring_view(path).substr(path.find_last_of(L"\\/") + 1);
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    uint64_t pid = 0;
    size_t digits = 0;
    for (; digits < name.size() && digits <= 10 && name[digits] >= L'0' && name[digits] <= L'9'; ++digits) {
        pid = pid * 10 + (name[digits] - L'0');
    }
    if (digits == 0 || digits == name.size() || name[digits] != L'-' || pid > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(pid);
}

// A leftover that no run can use any more goes once its maker is gone and it is old enough
// that the user has had time to take from it what they need.
bool Expired(const FolderEntry& entry) {
    const std::optional<DWORD> pid = ProcessOfName(entry.path);
    if (pid && ProcessMayBeAlive(*pid, entry.lastWrite)) return false;
    return SystemTimeNow() - std::min(SystemTimeNow(), Ticks(entry.lastWrite)) >= kLeftoverTicks;
}

// The file a record names still exists under the name it was written under.
bool RecordedFileExists(const WholeFileApi& api, const RewriteRecord& record) {
    FileState state;
    if (StateAt(api, Utf8ToWide(record.target), state) != ERROR_SUCCESS) return false;
    return state.volume == record.volume && state.index == record.fileIndex;
}

// Clears what no run will need: a record of a write that never touched its file, with its
// backup, and the half-written records of runs that are gone, at once; then, once they are
// old, the backups no record speaks for, the records of files that are no longer there, and
// what mends found under a file's name.
void RemoveLeftovers(const WholeFileApi& api, const std::wstring& folder) {
    for (const FolderEntry& fresh : FilesIn(folder, kNewRecordEnd)) {
        const std::optional<DWORD> pid = ProcessOfName(fresh.path);
        if (!pid || !ProcessMayBeAlive(*pid, fresh.lastWrite)) RemoveOwnFile(api, fresh.path);
    }
    for (const FolderEntry& entry : FilesIn(folder, kRecordEnd)) {
        const std::optional<RewriteRecord> record = ParseRewriteRecord(ReadSmallFile(api, entry.path));
        if (!record) {
            if (Expired(entry)) RemoveOwnFile(api, entry.path);
            continue;
        }
        if (IsRunning(*record)) continue;
        if (record->stage == RewriteRecord::Stage::CopyingAside ||
            (Expired(entry) && !RecordedFileExists(api, *record))) {
            RemoveOwnFile(api, Utf8ToWide(record->backup));
            RemoveOwnFile(api, entry.path);
        }
    }
    for (const FolderEntry& backup : FilesIn(folder, kBackupEnd)) {
        if (IsMissing(WithEnding(backup.path, kBackupEnd, kRecordEnd)) && Expired(backup)) {
            RemoveOwnFile(api, backup.path);
        }
    }
    for (const FolderEntry& found : FilesIn(folder, kFoundEnd)) {
        if (Expired(found)) RemoveOwnFile(api, found.path);
    }
}

// A new file of ours, zorvek-<pid>-<n><ending>, in the first recovery folder that takes one,
// opened for reading and writing without sharing.
DWORD CreateInRecoveryFolder(OpenFile& file, std::wstring_view ending, std::wstring& path) {
    DWORD error = ERROR_PATH_NOT_FOUND;
    for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
        if (folder.empty()) continue;
        if (!MakeFolder(folder)) {
            error = LastError();
            continue;
        }
        const std::wstring pid = WideDecimal(GetCurrentProcessId());
        for (unsigned serial = 0; serial < 100; ++serial) {
            path = Joined({folder, kPrefix, pid, L"-", WideDecimal(serial), ending});
            // The record's name is taken too: a record of this name is another run's.
            if (ending == kBackupEnd && !IsMissing(WithEnding(path, kBackupEnd, kRecordEnd))) continue;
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

// The copy of a file's old content in the recovery folder, and the record that names it,
// both removed when it goes out of scope unless kept. The backup stays open without
// sharing while this run lives, so that nobody else can change or remove it. While the file
// is written over, the record promises a time before which every write of this run lands:
// it is renewed as the write goes on.
class Backup final : public BeforeWrite {
   public:
    explicit Backup(const WholeFileApi& api) : api_(api), file_(api) {}
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;
    ~Backup() { Remove(); }

    // Records the write before the backup is made (a backup is never without a record that
    // tells whether its file was touched), then copies the first length bytes of held into
    // the backup, flushed.
    DWORD Save(HANDLE held, const FileState& state, uint64_t newLength, const std::wstring& target, char* piece) {
        DWORD error = CreateInRecoveryFolder(file_, kBackupEnd, backupPath_);
        if (error != ERROR_SUCCESS) return error;
        recordPath_ = WithEnding(backupPath_, kBackupEnd, kRecordEnd);
        record_.processId = GetCurrentProcessId();
        record_.processStart = ProcessStart(GetCurrentProcess());
        record_.volume = state.volume;
        record_.fileIndex = state.index;
        record_.oldLength = state.size;
        record_.newLength = newLength;
        record_.target = WideToUtf8(target);
        record_.backup = WideToUtf8(backupPath_);
        error = WriteRecord(api_, recordPath_, record_);
        if (error == ERROR_SUCCESS) error = CopyWhole(api_, held, file_.Handle(), state.size, piece);
        return error;
    }

    // From here on the file is written over: a later run puts the backup back.
    DWORD StartWritingOver() {
        record_.stage = RewriteRecord::Stage::WritingOver;
        return Renew();
    }

    // The time promised runs for the retries of one piece and more; it is renewed once less
    // than the retries of one piece and a second remain.
    DWORD Renew() override {
        const uint64_t now = SystemTimeNow();
        const uint64_t budget = uint64_t{api_.RetryBudgetMs} * kTicksPerMs;
        if (record_.writesUntil > now + budget + 1000 * kTicksPerMs) return ERROR_SUCCESS;
        RewriteRecord renewed = record_;
        renewed.writesUntil = now + budget + 2000 * kTicksPerMs;
        const DWORD error = WriteRecord(api_, recordPath_, renewed);
        if (error == ERROR_SUCCESS) record_ = renewed;
        return error;
    }

    DWORD PutBack(HANDLE held, uint64_t length, char* piece) {
        // A record that cannot be renewed does not stop the put-back: writing past its time
        // only makes the next run keep the backup rather than use it.
        struct Lenient final : BeforeWrite {
            explicit Lenient(Backup& owner) : owner_(owner) {}
            DWORD Renew() override {
                owner_.Renew();
                return ERROR_SUCCESS;
            }
            Backup& owner_;
        } lenient(*this);
        return CopyWhole(api_, file_.Handle(), held, length, piece, &lenient);
    }

    const std::wstring& Path() const { return backupPath_; }

    // Backup and record stay for the next run, which puts the old content back.
    void Keep() {
        file_.Close();
        backupPath_.clear();
        recordPath_.clear();
    }

    // The backup of a finished write becomes what the run replaced; its record goes.
    void HandOver(ReplacedContent& replaced, uint64_t size) {
        file_.Close();
        if (replaced.Keep(backupPath_, size, ReplacedContent::How::Move)) backupPath_.clear();
        Remove();
    }

    // The backup goes first: a record whose backup is gone tells of a finished write.
    void Remove() {
        file_.Close();
        if (!backupPath_.empty()) RemoveOwnFile(api_, std::exchange(backupPath_, {}));
        if (!recordPath_.empty()) RemoveOwnFile(api_, std::exchange(recordPath_, {}));
    }

   private:
    const WholeFileApi& api_;
    OpenFile file_;
    std::wstring backupPath_;
    std::wstring recordPath_;
    RewriteRecord record_;
};

// How an interrupted write's record was dealt with.
struct Mended {
    bool putBack = false;
    std::wstring found;  // what was under the name before, kept in the recovery folder
};

// Puts the old content of target back from the backup of an interrupted write, once what is
// under the name has been copied aside, and only while the file is still exactly as that
// write left it (seen) and nobody writes it. Nothing is put back where the file changed.
Mended PutBackInterrupted(const WholeFileApi& api, const std::wstring& target, const FileState& seen,
                          const RewriteRecord& record, const std::wstring& backupPath) {
    const std::string name = WideToUtf8(target);
    const auto fail = [&](DWORD error) { throw RaisedError(InterruptedRewriteRecord(name, error, record.backup)); };
    OpenFile file(api);
    DWORD error = Attempt(Deadline(api), [&] { return OpenHeld(file, target); });
    if (error != ERROR_SUCCESS) fail(error);
    FileState now;
    error = StateOf(file.Handle(), now);
    if (error != ERROR_SUCCESS) fail(error);
    if (!now.Unchanged(seen)) return {};
    OpenFile backup(api);
    error = Attempt(Deadline(api), [&] {
        return backup.Open(backupPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    });
    if (error != ERROR_SUCCESS) fail(error);
    uint64_t size = 0;
    error = SizeOf(api, backup.Handle(), size);
    if (error == ERROR_SUCCESS && size != record.oldLength) error = ERROR_FILE_CORRUPT;
    if (error != ERROR_SUCCESS) fail(error);

    const auto piece = std::make_unique_for_overwrite<char[]>(kConversionPieceBytes);
    Mended mended;
    OpenFile found(api);
    error = CreateInRecoveryFolder(found, kFoundEnd, mended.found);
    if (error == ERROR_SUCCESS) error = CopyWhole(api, file.Handle(), found.Handle(), now.size, piece.get());
    if (error != ERROR_SUCCESS) {
        found.Close();
        if (!mended.found.empty()) RemoveOwnFile(api, mended.found);
        fail(error);
    }
    error = CopyWhole(api, backup.Handle(), file.Handle(), record.oldLength, piece.get());
    if (error != ERROR_SUCCESS) fail(error);
    mended.putBack = true;
    return mended;
}

// Waits, within the time of retries, for the writer of a record to end; the file is in use
// while it runs.
void WaitForWriter(const WholeFileApi& api, const RewriteRecord& record, const std::wstring& target) {
    const DWORD error = Attempt(Deadline(api), [&] {
        if (!IsRunning(record)) return true;
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    });
    if (error != ERROR_SUCCESS) {
        throw RaisedError(FileErrorRecord(FileAction::Write, WideToUtf8(target), ERROR_SHARING_VIOLATION));
    }
}

}  // namespace

bool MakeFolder(const std::wstring& folder) {
    for (const std::wstring& level : {FolderOf(folder.substr(0, folder.size() - 1)), folder}) {
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

std::wstring LocalFolder(std::wstring_view leaf) {
    const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (needed == 0) return {};
    std::wstring base(needed, L'\0');
    base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), needed));
    return FolderUnder(base, leaf);
}

std::wstring RecoveryFolder() { return LocalFolder(L"recovery\\"); }

std::wstring FallbackRecoveryFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, base) == 0) return {};
    return FolderUnder(base, L"recovery\\");
}

// The record is written, then the backup completed and flushed, before the first byte of
// the target changes; the target grows first, so that a full disk fails before any old byte
// is overwritten. Memory: one piece, whatever the file's size.
void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring& target, const std::wstring& replacement,
                    ReplacedContent* replaced) {
    const std::string name = WideToUtf8(target);
    const auto fail = [&](DWORD error) { throw RaisedError(FileErrorRecord(FileAction::Write, name, error)); };
    OpenFile source(api);
    DWORD error = Attempt(Deadline(api), [&] {
        return source.Open(replacement, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    });
    FileState state;
    uint64_t newLength = 0;
    if (error == ERROR_SUCCESS) error = StateOf(held, state);
    if (error == ERROR_SUCCESS) error = SizeOf(api, source.Handle(), newLength);
    if (error != ERROR_SUCCESS) fail(error);
    const uint64_t oldLength = state.size;

    const auto piece = std::make_unique_for_overwrite<char[]>(kConversionPieceBytes);
    Backup backup(api);
    error = backup.Save(held, state, newLength, FullPath(target), piece.get());
    if (error == ERROR_SUCCESS) error = backup.StartWritingOver();
    // Nothing of the file has changed yet: what failed is the recovery folder, and the user
    // is told which folder, not that their file could not be written.
    if (error != ERROR_SUCCESS) {
        const std::wstring folder = RecoveryFolder();
        throw RaisedError(
            RecoveryFolderErrorRecord(name, error, WideToUtf8(folder.empty() ? FallbackRecoveryFolder() : folder)));
    }

    if (newLength > oldLength) error = SetLength(api, held, newLength, Deadline(api));
    if (error == ERROR_SUCCESS) error = CopyWhole(api, source.Handle(), held, newLength, piece.get(), &backup);
    if (error == ERROR_SUCCESS) {
        if (replaced != nullptr) backup.HandOver(*replaced, oldLength);
        return;
    }
    if (backup.PutBack(held, oldLength, piece.get()) != ERROR_SUCCESS) {
        const std::string backupName = WideToUtf8(backup.Path());
        backup.Keep();
        throw RaisedError(FileErrorRecordWithBackup(name, error, backupName));
    }
    fail(error);
}

// Records are looked at in both recovery folders: where the backup went depended on which
// folder took it then. A record is the file's when it names the file's identity, whatever
// name the file has now.
std::string MendInterruptedRewrite(const WholeFileApi& api, const std::wstring& target) {
    const std::wstring full = FullPath(target);
    const std::string name = WideToUtf8(target);
    FileState seen;
    const bool present = StateAt(api, full, seen) == ERROR_SUCCESS;
    std::string told;
    for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
        if (folder.empty()) continue;
        for (const FolderEntry& entry : present ? FilesIn(folder, kRecordEnd) : std::vector<FolderEntry>{}) {
            const std::optional<RewriteRecord> record = ParseRewriteRecord(ReadSmallFile(api, entry.path));
            if (!record || record->volume != seen.volume || record->fileIndex != seen.index) continue;
            WaitForWriter(api, *record, full);
            const std::wstring backupPath = Utf8ToWide(record->backup);
            // Before the write over the file began, or after it ended (the backup goes first):
            // the file holds what its user last wrote.
            if (record->stage == RewriteRecord::Stage::CopyingAside || IsMissing(backupPath)) {
                RemoveOwnFile(api, backupPath);
                RemoveOwnFile(api, entry.path);
                continue;
            }
            // As the interrupted write left it: one of its two lengths, and written no later
            // than it promised. Anything else is someone's newer text.
            const bool asLeft = (seen.size == record->oldLength || seen.size == record->newLength) &&
                                seen.lastWrite <= record->writesUntil;
            const Mended mended = asLeft ? PutBackInterrupted(api, full, seen, *record, backupPath) : Mended{};
            if (mended.putBack) {
                RemoveOwnFile(api, backupPath);
                told = InterruptedRewriteMendedText(name, WideToUtf8(mended.found));
            } else {
                told = InterruptedRewriteKeptText(name, record->backup);
            }
            RemoveOwnFile(api, entry.path);
            StateAt(api, full, seen);
        }
        RemoveLeftovers(api, folder);
    }
    return told;
}

}  // namespace mainProc
