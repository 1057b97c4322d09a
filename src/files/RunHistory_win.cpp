#include "files/RunHistory_win.h"

#include "base/Text.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/HistoryEntry.h"
#include "files/InPlaceRewrite_win.h"
#include "files/PutInPlace_win.h"
#include "files/RecoveryFolder_win.h"
#include "platform/WinText_win.h"

namespace files {

namespace {

constexpr wchar_t kKeptEnd[] = L".kept";
constexpr DWORD kRename = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr size_t kPieceBytes = size_t{1} << 20;

constexpr const char* kNoHistory = "」には元に戻せる実行の記録がありません。";
constexpr const char* kChanged =
    "」は前回の実行の後に変更されたため、元に戻しませんでした。ファイルは変更していません。\n"
    "実行前の内容は次のファイルにあります。\n";

uint64_t PathHash(const std::wstring& path) {
    ContentHash hash;
    hash.Add({reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t)});
    return hash.Value();
}

std::wstring KeptName(const std::wstring& folder, const HistoryEntry& entry) {
    return base::Joined({folder, HistoryEntryName<wchar_t>(entry), kKeptEnd});
}

// The most the history holds: the smaller of the limit and 5 % of its volume's free space.
uint64_t TotalCap(const std::wstring& folder) {
    ULARGE_INTEGER free{};
    const uint64_t largest = HistoryLimit().totalBytes;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr)) return largest;
    return free.QuadPart / 20 < largest ? free.QuadPart / 20 : largest;
}

// The entries of the file with the given path hash or identity, among all.
// On the way, kept content whose run died before it had an entry (an entry of no mode whose
// process is gone) is removed: a hard link to the file would make it look linked.
HistoryTally Tally(const std::wstring& folder, uint64_t pathHash, const FileState* file = nullptr) {
    HistoryTally tally;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(base::Joined({folder, L"*", kKeptEnd}).c_str(), &found);
    while (search != INVALID_HANDLE_VALUE) {
        HistoryEntry entry;
        if (ParseHistoryEntryName(found.cFileName, entry) && found.cFileName[kHistoryNameLength] == L'.') {
            const FILETIME started{static_cast<DWORD>(entry.time), static_cast<DWORD>(entry.time >> 32)};
            if (entry.mode != 0) {
                tally.Add(entry, uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow,
                          entry.pathHash == pathHash ||
                              (file && entry.volume == file->volume && entry.fileIndex == file->index));
            } else if (!ProcessMayBeAlive(static_cast<DWORD>(entry.volume), started)) {
                DeleteFileW(base::Joined({folder, found.cFileName}).c_str());
            }
        }
        if (!FindNextFileW(search, &found)) break;
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return tally;
}

// The oldest go: beyond the entries a file keeps, and beyond the total.
void KeepWithinBounds(const std::wstring& folder, uint64_t pathHash) {
    const uint64_t cap = TotalCap(folder);
    for (;;) {
        const HistoryTally tally = Tally(folder, pathHash);
        const HistoryEntry* oldest = tally.count > HistoryLimit().entriesPerFile ? &tally.oldest
                                     : tally.total > cap                         ? &tally.oldestOfAll
                                                                                 : nullptr;
        if (!oldest || !DeleteFileW(KeptName(folder, *oldest).c_str())) return;
    }
}

}  // namespace

HistoryLimits& HistoryLimit() {
    static HistoryLimits limits;
    return limits;
}

std::wstring HistoryFolder() { return LocalFolder(L"history\\"); }

void RemoveInterruptedKeeps() {
    if (const std::wstring folder = HistoryFolder(); !folder.empty()) Tally(folder, 0);
}

// Under a name of its own until the run has ended, an entry of no mode: the time, the
// process and a serial. A file larger than the whole history is converted without an entry.
bool ReplacedContent::Keep(const std::wstring& path, uint64_t size, How how) {
    static uint64_t serial = 0;
    Drop();
    const std::wstring folder = HistoryFolder();
    if (folder.empty() || !MakeFolder(folder) || size > TotalCap(folder)) return false;
    kept_ = KeptName(folder, {SystemTimeNow(), GetCurrentProcessId(), ++serial});
    const wchar_t* const from = path.c_str();
    const wchar_t* const to = kept_.c_str();
    if (how == How::Move ? MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED | kRename)
                         : CreateHardLinkW(to, from, nullptr) || CopyFileW(from, to, TRUE)) {
        return true;
    }
    kept_.clear();
    return false;
}

void ReplacedContent::Drop() {
    if (!kept_.empty()) DeleteFileW(kept_.c_str());
    kept_.clear();
}

// The kept content takes the name that is its entry, in one rename: never half an entry.
void ReplacedContent::Record(const WholeFileApi& api, const std::wstring& path, char mode, const WrittenHash& written) {
    FileState state;
    if (kept_.empty() || !written.Holds() || StateAt(api, path, state) != ERROR_SUCCESS ||
        state.size != written.Length()) {
        return Drop();
    }
    const HistoryEntry entry{SystemTimeNow(), state.volume,    state.index,    state.size,
                             state.lastWrite, written.Value(), PathHash(path), static_cast<uint64_t>(mode)};
    const std::wstring folder = HistoryFolder();
    if (!MoveFileExW(kept_.c_str(), KeptName(folder, entry).c_str(), kRename)) return Drop();
    kept_.clear();
    KeepWithinBounds(folder, entry.pathHash);
}

// The file is held from before it is hashed until the kept content has taken its place, so
// what is checked is what is replaced; it goes back the way a run puts its new content.
std::string UndoLastRun(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    // A write over the file that was interrupted is mended first; the user hears of it, and
    // the next -U takes the run back from there.
    if (std::string mended = MendFile(utf8Path); !mended.empty()) return mended;
    Rewrite rewrite(api, utf8Path);
    const HeldTarget& target = rewrite.target;
    // The last run on this very file, or under its name (a run or -U has put a new file there).
    const std::wstring folder = HistoryFolder();
    const HistoryTally tally = Tally(folder, PathHash(target.Path()), &target.State());
    if (tally.count == 0) return base::Joined({"「", utf8Path, kNoHistory});
    const std::wstring kept = KeptName(folder, tally.newest);
    std::string piece(kPieceBytes, '\0');
    ContentHash hash;
    DWORD got = 0;
    for (uint64_t at = 0;; at += got) {
        const DWORD error = ReadAt(api, target.Held(), at, piece.data(), kPieceBytes, got, Deadline(api));
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, utf8Path, error);
        if (got == 0) break;
        hash.Add({piece.data(), got});
    }
    if (target.Size() != tally.newest.size || hash.Value() != tally.newest.hash) {
        return base::Joined({"「", utf8Path, kChanged, platform::WideToUtf8(kept)});
    }
    if (const DWORD error = rewrite.temp.CopyFrom(kept); error != ERROR_SUCCESS) {
        RaiseFileError(FileAction::Write, utf8Path, error);
    }
    PutInPlace(api, rewrite.target, rewrite.temp, rewrite.writeOver);
    DeleteFileW(kept.c_str());
    return {};
}

}  // namespace files
