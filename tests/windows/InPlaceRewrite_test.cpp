// RewriteInPlace and MendInterruptedRewrite on real files: a write over the file itself keeps
// the file's identity, streams in pieces, undoes a failure, and leaves what a later run needs
// to undo it when the process dies halfway; that later run puts the old bytes back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/ErrorRecord.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/InPlaceRewrite_win.h"
#include "files/RecoveryFolder_win.h"
#include "files/RewriteRecord.h"
#include "settings/RunRequest.h"
#include "support/Environment.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

// What this program has allocated through operator new and not yet freed, and the most it
// has held at once: the memory a rewrite takes is measured from these.
namespace {
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};
constexpr size_t kHeader = 16;  // keeps the block aligned as operator new must

void* Allocate(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const size_t live = liveBytes += size;
    size_t peak = peakBytes;
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

void Free(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    liveBytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }

namespace {

constexpr size_t kPiece = conversion::kConversionPieceBytes;

// Bytes that differ from piece to piece, so that a piece written at the wrong offset shows.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
    return bytes;
}

// The file held as a run holds it while it writes over it.
HANDLE Hold(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Where an injected fault strikes: writes to the held file that start at or after
// `fromOffset` fail `failures` times (negative: always), after writing half of what they
// were given, or the process dies there.
struct Fault {
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t fromOffset = 0;
    int failures = 0;
    DWORD error = ERROR_IO_DEVICE;
    bool die = false;
    const files::WholeFileApi* mendDuring = nullptr;  // calls Mend from inside the write, once
    std::wstring mendTarget;
    std::string mended = "not called";
    std::vector<std::wstring> seenAfterMend;  // in the recovery folder
} fault;

bool Strikes(HANDLE file, LPOVERLAPPED at) {
    const uint64_t offset = at ? (uint64_t{at->OffsetHigh} << 32 | at->Offset) : 0;
    return file == fault.file && offset >= fault.fromOffset && fault.failures != 0;
}

BOOL WINAPI FaultyWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    if (file == fault.file && fault.mendDuring != nullptr) {
        try {
            fault.mended =
                files::MendInterruptedRewrite(*std::exchange(fault.mendDuring, nullptr), fault.mendTarget).told;
        } catch (const base::RaisedError& error) {
            fault.mended = error.Record().Description;
        }
        fault.seenAfterMend = NamesIn(files::RecoveryFolder());
    }
    if (!Strikes(file, at)) return WriteFile(file, data, size, written, at);
    if (fault.failures > 0) --fault.failures;
    WriteFile(file, data, size / 2, written, at);
    if (fault.die) TerminateProcess(GetCurrentProcess(), 3);
    SetLastError(fault.error);
    return FALSE;
}

BOOL WINAPI FaultySetEnd(HANDLE file) {
    if (file != fault.file || fault.failures == 0) return SetEndOfFile(file);
    if (fault.failures > 0) --fault.failures;
    SetLastError(fault.error);
    return FALSE;
}

BOOL WINAPI FaultyFlush(HANDLE file) {
    if (file != fault.file || fault.failures == 0) return FlushFileBuffers(file);
    if (fault.failures > 0) --fault.failures;
    SetLastError(fault.error);
    return FALSE;
}

// The backup is the one file the rewrite opens for writing without sharing.
HANDLE WINAPI NoticingBackup(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                             DWORD flags, HANDLE model) {
    const HANDLE file = CreateFileW(path, access, share, security, disposition, flags, model);
    if (disposition == CREATE_NEW && std::wstring(path).ends_with(L".backup")) fault.file = file;
    return file;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class InPlaceRewrite : public ::testing::Test {
   protected:
    void SetUp() override { fault = {}; }
    void TearDown() override { fault = {}; }

    std::wstring Recovery() const { return files::RecoveryFolder(); }

    // Writes replacement over target through a held handle, as a run does.
    void Rewrite(const std::string& old, const std::string& replacement, const std::wstring& target) {
        WriteBytes(target, old);
        WriteBytes(replacement_, replacement);
        const HANDLE held = Hold(target);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
        if (fault.file == INVALID_HANDLE_VALUE && fault.failures != 0) fault.file = held;
        if (fault.mendDuring != nullptr) fault.file = held;
        try {
            files::RewriteInPlace(api_, held, target, replacement_);
        } catch (...) {
            CloseHandle(held);
            throw;
        }
        CloseHandle(held);
    }

    ScratchFolder folder_;
    ScratchFolder appData_;
    ScopedEnvironment localAppData_{L"LOCALAPPDATA", appData_.Path()};
    const std::wstring target_ = folder_ / L"a.txt";
    const std::wstring replacement_ = folder_ / L"new.tmp";
    files::WholeFileApi api_;
};

TEST_F(InPlaceRewrite, FileGetsExactlyTheNewBytesAndStaysTheSameFile) {
    struct Case {
        size_t oldSize, newSize;
    } cases[] = {
        {10, 30},
        {30, 10},
        {0, 5},
        {5, 0},
        {kPiece, kPiece},
        {3 * kPiece + 7, 2 * kPiece + 1},
        {kPiece - 1, 4 * kPiece + 3},
    };
    WriteBytes(target_, "");
    const FileIdentity identity = IdentityOf(target_);
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize);
        const std::string replacement = Pattern(c.newSize, 7);
        Rewrite(Pattern(c.oldSize, 1), replacement, target_);
        EXPECT_TRUE(ReadBytes(target_) == replacement) << what;
        EXPECT_EQ(IdentityOf(target_), identity) << what;
        EXPECT_EQ(NamesIn(Recovery()), std::vector<std::wstring>{}) << what << ": backup or record left behind";
    }
}

TEST_F(InPlaceRewrite, HardLinkedFileChangesUnderBothNamesAndStaysLinked) {
    const std::wstring other = folder_ / L"b.txt";
    WriteBytes(target_, "old");
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), target_.c_str(), nullptr)) << GetLastError();
    const std::string replacement = Pattern(2 * kPiece + 11, 3);
    Rewrite("old content of a linked file", replacement, target_);
    EXPECT_TRUE(ReadBytes(target_) == replacement);
    EXPECT_TRUE(ReadBytes(other) == replacement);
    EXPECT_EQ(IdentityOf(other), IdentityOf(target_));
    const HANDLE file = CreateFileW(target_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    EXPECT_TRUE(GetFileInformationByHandle(file, &information));
    CloseHandle(file);
    EXPECT_EQ(information.nNumberOfLinks, 2u);
}

// A file six pieces long goes through with one piece of memory and a little besides.
TEST_F(InPlaceRewrite, MemoryStaysAtAboutOnePieceWhateverTheSize) {
    const std::string old = Pattern(6 * kPiece + 5, 1);
    const std::string replacement = Pattern(7 * kPiece + 9, 2);
    WriteBytes(target_, old);
    WriteBytes(replacement_, replacement);
    const HANDLE held = Hold(target_);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const size_t before = liveBytes;
    peakBytes = before;
    files::RewriteInPlace(api_, held, target_, replacement_);
    const size_t taken = peakBytes - before;
    CloseHandle(held);
    EXPECT_GE(taken, kPiece) << "the piece buffer went unseen: is operator new counted?";
    EXPECT_LT(taken, kPiece + 64 * 1024);
    EXPECT_TRUE(ReadBytes(target_) == replacement);
}

// Each fault strikes once, with an error that is not retried (a disk that fills, although
// the file was grown first: a compressed or thinly provisioned one), with the old content
// several pieces long and after the first piece of the new one is already in place; the
// undo then runs through the real functions.
TEST_F(InPlaceRewrite, FailureOnTheWayIsUndoneFromTheBackup) {
    struct Case {
        const char* what;
        void (*inject)(files::WholeFileApi&);
        DWORD error;
        int32_t number;
        size_t newSize;
    } cases[] = {
        {"write breaks off in the second piece", [](files::WholeFileApi& api) { api.Write = FaultyWrite; },
         ERROR_DISK_FULL, base::kErrDiskFull, 2 * kPiece},
        // Growing the file reserves the room before any old byte is overwritten.
        {"disk full while growing", [](files::WholeFileApi& api) { api.SetEnd = FaultySetEnd; }, ERROR_DISK_FULL,
         base::kErrDiskFull, 5 * kPiece},
        {"flush fails", [](files::WholeFileApi& api) { api.Flush = FaultyFlush; }, ERROR_DISK_FULL, base::kErrDiskFull,
         kPiece / 2},
    };
    const std::string old = Pattern(3 * kPiece + 100, 1);
    for (const auto& c : cases) {
        api_ = {};
        c.inject(api_);
        fault = {};
        fault.fromOffset = kPiece;
        fault.failures = 1;
        fault.error = c.error;
        try {
            Rewrite(old, Pattern(c.newSize, 2), target_);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(error.Record().Number, c.number) << c.what;
            EXPECT_TRUE(Contains(error.Record().Description, "「" + Utf8(target_) + "」")) << c.what;
            EXPECT_TRUE(Contains(error.Record().Description, "元の内容のまま")) << c.what;
        }
        EXPECT_EQ(fault.failures, 0) << c.what << ": the fault was not reached";
        EXPECT_TRUE(ReadBytes(target_) == old) << c.what;
        EXPECT_EQ(NamesIn(Recovery()), std::vector<std::wstring>{}) << c.what;
    }
}

// Where even the undo fails, the user is told where the old content is; the backup and its
// record stay, so that the next run can put it back.
TEST_F(InPlaceRewrite, FailedUndoNamesTheBackupWhichKeepsTheOldContent) {
    api_.Write = FaultyWrite;
    api_.RetryBudgetMs = 200;
    fault.fromOffset = kPiece;
    fault.failures = -1;
    const std::string old = Pattern(2 * kPiece + 3, 1);
    try {
        Rewrite(old, Pattern(3 * kPiece, 2), target_);
        FAIL() << "no error";
    } catch (const base::RaisedError& error) {
        const std::vector<std::wstring> names = NamesIn(Recovery());
        ASSERT_EQ(names.size(), 2u);
        const std::wstring backup = Recovery() + (names[0].ends_with(L".backup") ? names[0] : names[1]);
        EXPECT_TRUE(ReadBytes(backup) == old);
        EXPECT_TRUE(Contains(error.Record().Description, "「" + Utf8(backup) + "」に保存"))
            << error.Record().Description;
        EXPECT_TRUE(Contains(error.Record().Description, "「" + Utf8(target_) + "」"));
    }
}

// A recovery folder that cannot be made (a file is in its way) gives way to one under the
// temporary folder.
TEST_F(InPlaceRewrite, BackupGoesUnderTheTemporaryFolderWhenTheFirstChoiceFails) {
    WriteBytes(appData_ / L"Zorvek", "a file where the folder would be");
    api_.Write = FaultyWrite;
    api_.RetryBudgetMs = 200;
    fault.failures = -1;
    try {
        Rewrite("old", "new content", target_);
        FAIL() << "no error";
    } catch (const base::RaisedError& error) {
        const std::string& text = error.Record().Description;
        const std::string folder = Utf8(files::FallbackRecoveryFolder());
        EXPECT_TRUE(Contains(text, "「" + folder + "zorvek-")) << text;
    }
    // Cleaned up, as the next run would.
    api_ = {};
    for (const std::wstring& name : NamesIn(files::FallbackRecoveryFolder())) {
        if (name.starts_with(L"zorvek-" + std::to_wstring(GetCurrentProcessId()) + L"-")) {
            DeleteFileW((files::FallbackRecoveryFolder() + name).c_str());
        }
    }
}

HANDLE WINAPI FullRecoveryFolder(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE model) {
    if (disposition == CREATE_NEW && std::wstring(path).ends_with(L".backup")) {
        SetLastError(ERROR_DISK_FULL);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, share, security, disposition, flags, model);
}

// A recovery folder that takes no backup is the folder's problem, not the file's: the
// message names the folder, and the file is as it was.
TEST_F(InPlaceRewrite, RecoveryFolderThatTakesNoBackupIsNamed) {
    WriteBytes(target_, "old");
    api_.CreateFile = FullRecoveryFolder;
    api_.RetryBudgetMs = 200;
    try {
        Rewrite("old", "new content", target_);
        FAIL() << "no error";
    } catch (const base::RaisedError& error) {
        const std::string& text = error.Record().Description;
        EXPECT_TRUE(Contains(text, "フォルダー「" + Utf8(Recovery()))) << text;
        EXPECT_TRUE(Contains(text, "元の内容のままです")) << text;
    }
    EXPECT_EQ(ReadBytes(target_), "old");
}

// A run that looks for an interrupted write while another write of the same file is going
// on (here: this process's own) waits for it within the time of retries and then says that
// the file is in use; it neither mends nor converts, and the write goes on undisturbed.
TEST_F(InPlaceRewrite, RunningWriteMakesTheFileInUse) {
    struct Case {
        const char* what;
        bool inBackup;
    } cases[] = {{"while the old content is copied aside", true}, {"while the file is written over", false}};
    files::WholeFileApi waiting;
    waiting.RetryBudgetMs = 300;
    const std::string replacement = Pattern(kPiece + 1, 2);
    for (const auto& c : cases) {
        api_ = {};
        api_.Write = FaultyWrite;
        if (c.inBackup) api_.CreateFile = NoticingBackup;
        fault = {};
        fault.mendDuring = &waiting;
        fault.mendTarget = target_;
        Rewrite(Pattern(2 * kPiece, 1), replacement, target_);
        EXPECT_TRUE(Contains(fault.mended, "使用中")) << c.what << ": " << fault.mended;
        EXPECT_EQ(fault.seenAfterMend.size(), 2u) << c.what;
        EXPECT_TRUE(ReadBytes(target_) == replacement) << c.what;
        EXPECT_EQ(NamesIn(Recovery()), std::vector<std::wstring>{}) << c.what;
    }
}

// The dying side, in a process of its own (this program started again): rewrites the file
// named in the environment and dies inside the write that ZORVEK_DIE_IN names: "backup"
// while the old content is copied aside, "target" halfway through the write over the file.
// "stay": every write over the file fails, the undo too, and the process stays alive, as a
// run does while its box says so.
TEST(DISABLED_DyingWriter, DiesHalfwayThrough) {
    files::WholeFileApi api;
    api.Write = FaultyWrite;
    api.RetryBudgetMs = 100;
    fault.fromOffset = kPiece;
    fault.failures = 1;
    fault.die = true;
    const std::wstring target = Environment(L"ZORVEK_DIE_TARGET");
    const std::wstring dieIn = Environment(L"ZORVEK_DIE_IN");
    if (dieIn == L"backup") api.CreateFile = NoticingBackup;
    if (dieIn == L"stay") {
        fault.failures = -1;
        fault.die = false;
        fault.error = ERROR_DISK_FULL;
    }
    const HANDLE held = Hold(target);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    if (fault.file == INVALID_HANDLE_VALUE) fault.file = held;
    try {
        files::RewriteInPlace(api, held, target, Environment(L"ZORVEK_DIE_REPLACEMENT"));
    } catch (const base::RaisedError&) {
        CloseHandle(held);
        std::puts("failed");
        std::fflush(stdout);
        Sleep(60000);
    }
    FAIL() << "the write went through";
}

// Starts the dying writer; waits for it to end unless it is to stay, and then returns its
// process, which the caller closes.
HANDLE StartDyingWriter(const std::wstring& target, const std::wstring& replacement, const wchar_t* dieIn) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_DyingWriter.*";
    SetEnvironmentVariableW(L"ZORVEK_DIE_TARGET", target.c_str());
    SetEnvironmentVariableW(L"ZORVEK_DIE_REPLACEMENT", replacement.c_str());
    SetEnvironmentVariableW(L"ZORVEK_DIE_IN", dieIn);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    for (const wchar_t* name : {L"ZORVEK_DIE_TARGET", L"ZORVEK_DIE_REPLACEMENT", L"ZORVEK_DIE_IN"}) {
        SetEnvironmentVariableW(name, nullptr);
    }
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD RunDyingWriter(const std::wstring& target, const std::wstring& replacement, const wchar_t* dieIn) {
    const HANDLE process = StartDyingWriter(target, replacement, dieIn);
    if (process == nullptr) return GetLastError();
    WaitForSingleObject(process, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return exitCode;
}

// The one file of the recovery folder whose name ends so, or empty.
std::wstring OneEndingIn(const std::wstring& folder, const std::wstring& ending) {
    std::wstring found;
    for (const std::wstring& name : NamesIn(folder)) {
        if (name.ends_with(ending)) found = found.empty() ? folder + name : L"more than one";
    }
    return found;
}

// A process that dies while it copies the old content aside has not touched the file; one
// that dies halfway through the write over the file leaves it half-written, and the next
// run on it copies what is under the name aside, puts exactly the old bytes back and says
// where the half-written bytes are. A run on another file leaves the backup alone.
TEST_F(InPlaceRewrite, WriteCutOffByTheProcessDyingIsMendedByTheNextRun) {
    struct Case {
        const wchar_t* dieIn;
        bool mended;
    } cases[] = {{L"backup", false}, {L"target", true}};
    const std::string old = Pattern(3 * kPiece + 17, 1);
    const std::string replacement = Pattern(4 * kPiece + 5, 2);
    for (const auto& c : cases) {
        const std::string what = Utf8(c.dieIn);
        WriteBytes(target_, old);
        WriteBytes(replacement_, replacement);
        ASSERT_EQ(RunDyingWriter(target_, replacement_, c.dieIn), 3u) << what << ": the writer did not die there";
        const std::string left = ReadBytes(target_);
        EXPECT_EQ(left == old, !c.mended) << what;
        EXPECT_FALSE(left == replacement) << what;

        // Another file's run leaves this file's backup alone; a backup whose file was never
        // touched is of no use and goes.
        const std::wstring other = folder_ / L"other.txt";
        WriteBytes(other, "other");
        EXPECT_EQ(files::MendInterruptedRewrite(api_, other).told, "") << what;
        EXPECT_EQ(ReadBytes(other), "other") << what;
        EXPECT_EQ(NamesIn(Recovery()).size(), c.mended ? 2u : 0u) << what;

        // The same file, named with the long-path prefix and in other case.
        const std::wstring sameFile = L"\\\\?\\" + (folder_ / L"A.TXT");
        const std::string told = files::MendInterruptedRewrite(api_, sameFile).told;
        EXPECT_TRUE(ReadBytes(target_) == old) << what;
        if (c.mended) {
            const std::wstring found = OneEndingIn(Recovery(), L".found");
            EXPECT_TRUE(Contains(told, "「" + Utf8(folder_ / L"A.TXT") + "」を処理前の内容に戻しました")) << told;
            EXPECT_TRUE(Contains(told, "「" + Utf8(found) + "」に保存")) << told;
            EXPECT_TRUE(ReadBytes(found) == left) << what << ": the half-written bytes were not kept";
            EXPECT_EQ(NamesIn(Recovery()).size(), 1u) << what;
            DeleteFileW(found.c_str());
        } else {
            EXPECT_EQ(told, "") << what;
        }
        EXPECT_EQ(NamesIn(Recovery()), std::vector<std::wstring>{}) << what;
        EXPECT_EQ(files::MendInterruptedRewrite(api_, target_).told, "") << what << ": mended twice";
    }
}

// After a write over a hard-linked file died halfway, whatever the user did next is kept:
// the record finds the file by identity under any of its names and no other file under its
// name, and a file written since is never overwritten: the old content stays in the backup,
// and the message says where.
TEST_F(InPlaceRewrite, MendNeverTakesNewerData) {
    const std::wstring linkName = folder_ / L"b.txt";
    const std::wstring awayName = folder_ / L"u.txt";
    const std::string old = Pattern(3 * kPiece + 17, 1);
    const std::string newer = "the user's new text\r\n";
    struct Case {
        const char* what;
        // What the user does after the crash; returns the path the next run is given.
        std::wstring (*after)(const std::wstring& target, const std::wstring& link, const std::wstring& away);
        bool mended;
    } cases[] = {
        {"new text written into the file",
         [](const std::wstring& target, const std::wstring&, const std::wstring&) {
             WriteBytes(target, "the user's new text\r\n");
             return target;
         },
         false},
        {"a line appended through the other name",
         [](const std::wstring& target, const std::wstring& link, const std::wstring&) {
             const HANDLE file =
                 CreateFileW(link.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
             DWORD put = 0;
             WriteFile(file, "appended\r\n", 10, &put, nullptr);
             CloseHandle(file);
             return target;
         },
         false},
        {"the file renamed away and a new one under its name",
         [](const std::wstring& target, const std::wstring&, const std::wstring& away) {
             MoveFileW(target.c_str(), away.c_str());
             WriteBytes(target, "the user's new text\r\n");
             return target;
         },
         false},
        {"the next run on the other name",
         [](const std::wstring&, const std::wstring& link, const std::wstring&) { return link; }, true},
    };
    for (const auto& c : cases) {
        DeleteFileW(awayName.c_str());
        DeleteFileW(linkName.c_str());
        WriteBytes(target_, old);
        ASSERT_TRUE(CreateHardLinkW(linkName.c_str(), target_.c_str(), nullptr)) << GetLastError();
        WriteBytes(replacement_, Pattern(4 * kPiece + 5, 2));
        ASSERT_EQ(RunDyingWriter(target_, replacement_, L"target"), 3u) << c.what;
        Sleep(20);  // the user's edit comes later than the crash, as the file system tells time
        const std::wstring next = c.after(target_, linkName, awayName);
        const std::string before = ReadBytes(next);

        const std::string told = files::MendInterruptedRewrite(api_, next).told;
        if (c.mended) {
            EXPECT_TRUE(ReadBytes(next) == old) << c.what;
            EXPECT_TRUE(ReadBytes(target_) == old) << c.what;
            const std::wstring found = OneEndingIn(Recovery(), L".found");
            EXPECT_TRUE(ReadBytes(found) == before) << c.what;
            EXPECT_TRUE(Contains(told, "「" + Utf8(found) + "」に保存")) << c.what << ": " << told;
        } else {
            EXPECT_TRUE(ReadBytes(next) == before) << c.what << ": the user's bytes were overwritten";
            if (c.after != cases[2].after) {
                const std::wstring backup = OneEndingIn(Recovery(), L".backup");
                EXPECT_TRUE(ReadBytes(backup) == old) << c.what;
                EXPECT_TRUE(Contains(told, "元に戻していません")) << c.what << ": " << told;
                EXPECT_TRUE(Contains(told, "「" + Utf8(backup) + "」に保存")) << c.what << ": " << told;
                EXPECT_EQ(OneEndingIn(Recovery(), L".record"), L"") << c.what << ": the user is told twice";
            } else {
                EXPECT_EQ(told, "") << c.what;
                // The crashed file under its new name is still found, and mended.
                EXPECT_TRUE(Contains(files::MendInterruptedRewrite(api_, awayName).told, "処理前の内容に戻しました"))
                    << c.what;
                EXPECT_TRUE(ReadBytes(awayName) == old) << c.what;
                EXPECT_TRUE(ReadBytes(target_) == newer) << c.what;
            }
        }
        for (const std::wstring& name : NamesIn(Recovery())) DeleteFileW((Recovery() + name).c_str());
    }
}

// A run whose write over the file failed, and whose undo failed too, leaves the file damaged
// and says so in its box; while that box is open, a second run on the file waits and then
// says the file is in use, and changes nothing. Once the first run has ended, the next run
// puts the old content back.
TEST_F(InPlaceRewrite, FileThatALiveRunLeftDamagedIsNotConverted) {
    const std::string old = Pattern(3 * kPiece + 17, 1);
    WriteBytes(target_, old);
    WriteBytes(replacement_, Pattern(4 * kPiece + 5, 2));
    const HANDLE writer = StartDyingWriter(target_, replacement_, L"stay");
    ASSERT_NE(writer, nullptr);
    // The writer has failed once its record holds a backup whose write over the file ended.
    for (int tries = 0; tries < 600 && OneEndingIn(Recovery(), L".record").empty(); ++tries) Sleep(50);
    for (int tries = 0; tries < 600 && ReadBytes(target_) == old; ++tries) Sleep(50);
    Sleep(500);
    const std::string damaged = ReadBytes(target_);
    ASSERT_FALSE(damaged == old) << "the writer did not damage the file";
    files::WholeFileApi waiting;
    waiting.RetryBudgetMs = 300;
    try {
        files::MendInterruptedRewrite(waiting, target_);
        ADD_FAILURE() << "no error";
    } catch (const base::RaisedError& error) {
        EXPECT_TRUE(Contains(error.Record().Description, "使用中")) << error.Record().Description;
    }
    EXPECT_TRUE(ReadBytes(target_) == damaged);
    TerminateProcess(writer, 1);
    WaitForSingleObject(writer, 10000);
    CloseHandle(writer);
    EXPECT_TRUE(Contains(files::MendInterruptedRewrite(api_, target_).told, "処理前の内容に戻しました"));
    EXPECT_TRUE(ReadBytes(target_) == old);
}

// What no run can use any more does not stay for good. A record of a write that never
// touched its file and a record cut short go once their process is gone; a backup without a
// record, a record whose file is gone, and what a mend found under a name stay for the user
// until they are 14 days old.
TEST_F(InPlaceRewrite, LeftoversGoOnceTheirProcessIsGoneAndTheyAreOld) {
    const std::wstring folder = Recovery();
    ASSERT_TRUE(CreateDirectoryW((appData_ / L"Zorvek").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const auto age = [&](const std::wstring& name) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const uint64_t old = (uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) - 15ULL * 24 * 3600 * 10000000;
        const FILETIME then = {static_cast<DWORD>(old), static_cast<DWORD>(old >> 32)};
        const HANDLE file =
            CreateFileW((folder + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &then);
        CloseHandle(file);
    };
    // A process number no process has.
    const std::wstring gone = L"zorvek-4000000000-";
    const auto record = [&](files::RewriteRecord::Stage stage, const std::wstring& serial) {
        files::RewriteRecord written;
        written.processId = 4000000000u;
        written.stage = stage;
        written.volume = 1;
        written.fileIndex = 2;
        written.target = Utf8(folder_ / L"gone.txt");
        written.backup = Utf8(folder + gone + serial + L".backup");
        WriteBytes(folder + gone + serial + L".record", files::FormatRewriteRecord(written));
        WriteBytes(folder + gone + serial + L".backup", "old");
    };
    struct Case {
        std::wstring name;
        bool old;
        bool stays;
    } cases[] = {
        {gone + L"0.backup", false, true}, {gone + L"1.backup", true, false}, {gone + L"2.record-new", false, false},
        {gone + L"3.record", false, true}, {gone + L"4.record", true, false}, {gone + L"7.found", false, true},
        {gone + L"8.found", true, false},
    };
    for (const auto& c : cases) {
        WriteBytes(folder + c.name, "");
        if (c.old) age(c.name);
    }
    record(files::RewriteRecord::Stage::CopyingAside, L"5");  // the file was never touched
    record(files::RewriteRecord::Stage::WritingOver, L"6");   // its file is gone, but not for long
    record(files::RewriteRecord::Stage::WritingOver, L"9");   // its file has long been gone
    age(gone + L"9.record");

    const std::wstring other = folder_ / L"other.txt";
    WriteBytes(other, "other");
    EXPECT_EQ(files::MendInterruptedRewrite(api_, other).told, "");
    std::vector<std::wstring> expected = {gone + L"6.backup", gone + L"6.record"};
    for (const auto& c : cases) {
        if (c.stays) expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder), expected);
    EXPECT_EQ(ReadBytes(other), "other");
}

}  // namespace

// A process counts as gone once it has ended, whatever its exit code: 259 is also the code
// Windows reports for a process still running. Its handle is held, so the number is not
// reused meanwhile.
TEST(ProcessMayBeAlive, AProcessThatEndedWithCode259IsGone) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    std::wstring commandLine = L"cmd.exe /c exit 259";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &child))
        << GetLastError();
    EXPECT_TRUE(files::ProcessMayBeAlive(child.dwProcessId, FILETIME{~0u, ~0u >> 1}));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    ASSERT_EQ(code, 259u);
    EXPECT_FALSE(files::ProcessMayBeAlive(child.dwProcessId, FILETIME{~0u, ~0u >> 1}));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}
