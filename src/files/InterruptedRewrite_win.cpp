#include <memory>
#include <optional>
#include <vector>

#include "base/ErrorRecord.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/InPlaceRewrite_win.h"
#include "files/PieceCopy_win.h"
#include "files/RecoveryFolder_win.h"
#include "files/RewriteRecord.h"
#include "platform/WinText_win.h"

namespace files {

// The mend of a write over a file itself that a run left unfinished (RewriteInPlace's undo).

namespace {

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
    const std::string name = platform::WideToUtf8(target);
    const auto fail = [&](DWORD error) {
        throw base::RaisedError(InterruptedRewriteRecord(name, error, record.backup));
    };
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

    const auto piece = std::make_unique_for_overwrite<char[]>(conversion::kConversionPieceBytes);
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
        throw base::RaisedError(
            FileErrorRecord(FileAction::Write, platform::WideToUtf8(target), ERROR_SHARING_VIOLATION));
    }
}

}  // namespace

// Records are looked at in both recovery folders: where the backup went depended on which
// folder took it then. A record is the file's when it names the file's identity, whatever
// name the file has now.
MendOutcome MendInterruptedRewrite(const WholeFileApi& api, const std::wstring& target) {
    const std::wstring full = FullPath(target);
    const std::string name = platform::WideToUtf8(target);
    FileState seen;
    const bool present = StateAt(api, full, seen) == ERROR_SUCCESS;
    MendOutcome outcome;
    for (const std::wstring& folder : {RecoveryFolder(), FallbackRecoveryFolder()}) {
        if (folder.empty()) continue;
        for (const FolderEntry& entry : present ? FilesIn(folder, kRecordEnd) : std::vector<FolderEntry>{}) {
            const std::optional<RewriteRecord> record = ReadRecord(api, entry.path);
            if (!record || record->volume != seen.volume || record->fileIndex != seen.index) continue;
            WaitForWriter(api, *record, full);
            const std::wstring backupPath = platform::Utf8ToWide(record->backup);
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
                outcome = {InterruptedRewriteMendedText(name, platform::WideToUtf8(mended.found)), true};
            } else {
                outcome = {InterruptedRewriteKeptText(name, record->backup), false};
            }
            RemoveOwnFile(api, entry.path);
            StateAt(api, full, seen);
        }
        RemoveLeftovers(api, folder);
    }
    return outcome;
}

}  // namespace files
