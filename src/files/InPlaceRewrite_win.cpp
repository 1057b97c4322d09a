#include "files/InPlaceRewrite_win.h"

#include <memory>
#include <string_view>
#include <utility>

#include "base/ErrorRecord.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/PieceCopy_win.h"
#include "files/RecoveryFolder_win.h"
#include "files/RewriteRecord.h"
#include "platform/WinText_win.h"

namespace files {

namespace {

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
        record_.processStart = ProcessStartTicks(GetCurrentProcess());
        record_.volume = state.volume;
        record_.fileIndex = state.index;
        record_.oldLength = state.size;
        record_.newLength = newLength;
        record_.target = platform::WideToUtf8(target);
        record_.backup = platform::WideToUtf8(backupPath_);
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

}  // namespace

// The record is written, then the backup completed and flushed, before the first byte of
// the target changes; the target grows first, so that a full disk fails before any old byte
// is overwritten. Memory: one piece, whatever the file's size.
void RewriteInPlace(const WholeFileApi& api, HANDLE held, const std::wstring& target, const std::wstring& replacement) {
    const std::string name = platform::WideToUtf8(target);
    const auto fail = [&](DWORD error) { throw base::RaisedError(FileErrorRecord(FileAction::Write, name, error)); };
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

    const auto piece = std::make_unique_for_overwrite<char[]>(conversion::kConversionPieceBytes);
    Backup backup(api);
    error = backup.Save(held, state, newLength, FullPath(target), piece.get());
    if (error == ERROR_SUCCESS) error = backup.StartWritingOver();
    // Nothing of the file has changed yet: what failed is the recovery folder, and the user
    // is told which folder, not that their file could not be written.
    if (error != ERROR_SUCCESS) {
        const std::wstring folder = RecoveryFolder();
        throw base::RaisedError(RecoveryFolderErrorRecord(
            name, error, platform::WideToUtf8(folder.empty() ? FallbackRecoveryFolder() : folder)));
    }

    if (newLength > oldLength) error = SetLength(api, held, newLength, Deadline(api));
    if (error == ERROR_SUCCESS) error = CopyWhole(api, source.Handle(), held, newLength, piece.get(), &backup);
    if (error == ERROR_SUCCESS) return;
    if (backup.PutBack(held, oldLength, piece.get()) != ERROR_SUCCESS) {
        const std::string backupName = platform::WideToUtf8(backup.Path());
        backup.Keep();
        throw base::RaisedError(FileErrorRecordWithBackup(name, error, backupName));
    }
    fail(error);
}

}  // namespace files
