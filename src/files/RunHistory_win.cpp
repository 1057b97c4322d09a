#include "files/RunHistory_win.h"

#include <memory>

#include "base/Text.h"
#include "conversion/ConversionPipeline.h"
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
// Beside each entry, the path of its file as the user gave it, for whoever looks into the
// folder.
constexpr wchar_t kPathNoteEnd[] = L".txt";
constexpr DWORD kRename = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

constexpr const char* kNoHistory = "」には元に戻せる実行の記録がありません。";
constexpr const char* kChanged =
    "」は前回の実行の後に変更されたため、元に戻しませんでした。ファイルは変更していません。\n"
    "実行前の内容は次のファイルにあります。\nフォルダー: ";

uint64_t PathHash(const std::wstring& path) {
    ContentHash hash;
    hash.Add({reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t)});
    return hash.Value();
}

std::wstring KeptName(const std::wstring& folder, const HistoryEntry& entry, const wchar_t* end = kKeptEnd) {
    return base::Joined({folder, HistoryEntryName<wchar_t>(entry), end});
}

// The note goes first: an entry may lose its note, but no note outlives its entry.
bool RemoveEntry(const std::wstring& folder, const HistoryEntry& entry) {
    DeleteFileW(KeptName(folder, entry, kPathNoteEnd).c_str());
    return DeleteFileW(KeptName(folder, entry).c_str()) != FALSE;
}

// The note of an entry: the path as the user gave it, in UTF-8 with its mark, which every
// editor reads as such. Not flushed: a note lost with the power costs nothing.
void WritePathNote(const std::wstring& note, std::string_view givenPath) {
    const HANDLE file = CreateFileW(note.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = base::Joined({"\xEF\xBB\xBF", givenPath, "\r\n"});
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The hash of the whole file, of `size` bytes, read from its start in pieces of the size a run
// reads it in, into a room zero-filled first as the run's is (ConversionPipeline::Run says why).
uint64_t HashOf(const WholeFileApi& api, HANDLE file, uint64_t size, std::string_view utf8Path) {
    const size_t pieceBytes = conversion::PieceBytesFor(size);
    const auto piece = std::make_unique<char[]>(pieceBytes);
    ContentHash hash;
    DWORD got = 0;
    for (uint64_t at = 0;; at += got) {
        const DWORD error = ReadAt(api, file, at, piece.get(), static_cast<DWORD>(pieceBytes), got, Deadline(api));
        if (error != ERROR_SUCCESS) RaiseFileError(FileAction::Read, utf8Path, error);
        if (got == 0) return hash.Value();
        hash.Add({piece.get(), got});
    }
}

// The file holds what the entry's run replaced.
bool TakenBack(const WholeFileApi& api, const HeldTarget& target, uint64_t hash, const std::wstring& kept) {
    OpenFile file(api);
    uint64_t size = 0;
    if (!OpenForReading(file, kept) || SizeOf(api, file.Handle(), size) != ERROR_SUCCESS) return false;
    return size == target.Size() && HashOf(api, file.Handle(), size, platform::WideToUtf8(kept)) == hash;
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
// names narrows the look to the names that match it.
HistoryTally Tally(const std::wstring& folder, uint64_t pathHash, const FileState* file = nullptr,
                   const wchar_t* names = L"*") {
    HistoryTally tally;
    if (folder.empty()) return tally;  // no profile: no history, and no pattern on the current folder
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(base::Joined({folder, names, kKeptEnd}).c_str(), &found);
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
        if (!oldest || !RemoveEntry(folder, *oldest)) return;
    }
}

}  // namespace

HistoryLimits& HistoryLimit() {
    static HistoryLimits limits;
    return limits;
}

std::wstring HistoryFolder() { return LocalFolder(L"history\\"); }

// Only the names of no mode are looked at: a run with many files in its history pays for no
// more.
void RemoveInterruptedKeeps() { Tally(HistoryFolder(), 0, nullptr, L"*-0000000000000000"); }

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
void ReplacedContent::Record(const WholeFileApi& api, const std::wstring& path, std::string_view givenPath, char mode,
                             const WrittenHash& written) {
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
    WritePathNote(KeptName(folder, entry, kPathNoteEnd), givenPath);
    KeepWithinBounds(folder, entry.pathHash);
}

// The file is held from before it is hashed until the kept content has taken its place, so
// what is checked is what is replaced; it goes back the way a run puts its new content.
std::string UndoLastRun(const std::string& utf8Path) {
    const WholeFileApi& api = FileApi();
    Rewrite rewrite(api, utf8Path);
    const HeldTarget& target = rewrite.target;
    // The last run on this very file, or under its name (a run or -U has put a new file there).
    const std::wstring folder = HistoryFolder();
    const HistoryTally tally = Tally(folder, PathHash(target.Path()), &target.State());
    if (tally.count == 0) return base::Joined({"「", utf8Path, kNoHistory});
    const uint64_t hash = HashOf(api, target.Held(), target.Size(), utf8Path);
    const std::wstring kept = KeptName(folder, tally.newest);
    if (target.Size() == tally.newest.size && hash == tally.newest.hash) {
        if (const DWORD error = rewrite.temp.CopyFrom(kept); error != ERROR_SUCCESS) {
            RaiseFileError(FileAction::Write, utf8Path, error);
        }
        PutInPlace(api, rewrite.target, rewrite.temp, rewrite.writeOver);
    } else if (!TakenBack(api, target, hash, kept)) {
        // The folder and the long name on lines of their own, so that the box stays narrow.
        return base::Joined({"「", utf8Path, kChanged, platform::WideToUtf8(folder),
                             "\nファイル名: ", platform::WideToUtf8(kept.c_str() + folder.size())});
    }
    // The run is taken back now, or was already (by a -U that died after its rename, or by
    // the user's own undo): its entry goes, and the next -U steps further back.
    RemoveEntry(folder, tally.newest);
    return {};
}

}  // namespace files
