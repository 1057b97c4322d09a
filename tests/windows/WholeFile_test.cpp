// The file steps under a run on real files under the real file system, driven by a whole text
// (support/WholeFileText) and by ConvertFile: bytes, attributes, sharing with another holder of
// the file, and failures injected below them.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/Startup_win.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/InPlaceRewrite_win.h"
#include "files/RecoveryFolder_win.h"
#include "files/WholeFile_win.h"
#include "settings/RunRequest.h"
#include "support/FileBytes.h"
#include "support/PausedClock.h"
#include "support/ScratchFolder.h"
#include "support/WholeFileText.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Holds a file open from another thread for a while, as an editor might.
class Holder {
   public:
    Holder(const std::wstring& path, DWORD share, DWORD milliseconds) : milliseconds_(milliseconds) {
        file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file_, INVALID_HANDLE_VALUE) << GetLastError();
        thread_ = CreateThread(nullptr, 0, Release, this, 0, nullptr);
        EXPECT_NE(thread_, nullptr) << GetLastError();
    }
    ~Holder() {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }

   private:
    static DWORD WINAPI Release(void* self) {
        auto& holder = *static_cast<Holder*>(self);
        Sleep(holder.milliseconds_);
        CloseHandle(holder.file_);
        return 0;
    }

    HANDLE file_;
    DWORD milliseconds_;
    HANDLE thread_;
};

// The backups that writes over a file itself keep in the recovery folder.
std::vector<std::wstring> BackupFiles() {
    const std::wstring folder = files::RecoveryFolder();
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*.backup").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(folder + entry.cFileName);
    while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

class WholeFile : public ::testing::Test {
   protected:
    void SetUp() override {
        saved_ = files::FileApi();
        backupsBefore_ = BackupFiles();
    }
    void TearDown() override {
        files::FileApi() = saved_;
        EXPECT_EQ(BackupFiles(), backupsBefore_) << "a backup was left behind";
    }

    // The error whole_file::Write raises, and a check that the old content and nothing else
    // remains in the folder.
    base::ErrorRecord ExpectWriteFails(const std::string& text, const std::string& old) {
        try {
            whole_file::Write(Utf8(target_), text);
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(ReadBytes(target_), old);
            EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
            return error.Record();
        }
        ADD_FAILURE() << "the write succeeded";
        return {};
    }

    ScratchFolder folder_;
    const std::wstring target_ = folder_ / L"a.txt";
    files::WholeFileApi saved_;
    std::vector<std::wstring> backupsBefore_;
};

std::string Binary() {
    // NUL, lone CR and LF, bytes that are no valid Shift-JIS, and a lead byte at the end.
    return std::string("a\0b\rc\nd\r\r\n\x81\x20\xff\xa0\x80\xfd\x82\xa0\x82", 19);
}

TEST_F(WholeFile, ReadsEveryByteAsItIs) {
    std::string large(3 << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (const std::string& content : {std::string(), std::string("\r\n"), Binary(), large}) {
        WriteBytes(target_, content);
        EXPECT_EQ(whole_file::Read(Utf8(target_)), content) << content.size();
    }
}

TEST_F(WholeFile, WritesTextAndOneLineBreakLeavingNothingOld) {
    struct Case {
        std::string old, text;
    } cases[] = {
        {std::string(10000, 'x'), "ab"},
        {"old content", ""},
        {"", Binary()},
        {"\x8d\x73\x94\xd4\x8d\x86\r\n", "\x8d\x73\x94\xd4\x8d\x86"},
    };
    for (const auto& c : cases) {
        WriteBytes(target_, c.old);
        whole_file::Write(Utf8(target_), c.text);
        EXPECT_EQ(ReadBytes(target_), c.text + "\r\n");
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << "a temporary file was left behind";
    }
}

TEST_F(WholeFile, RewriteKeepsAttributesAndSetsArchive) {
    // The new content is written to a hidden file first: the rewritten file must not
    // come out hidden, nor lose hidden or system where it had them.
    for (DWORD before : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                         DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        WriteBytes(target_, "old");
        ASSERT_TRUE(SetFileAttributesW(target_.c_str(), before));
        whole_file::Write(Utf8(target_), "new");
        const DWORD expected = (before & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE;
        EXPECT_EQ(GetFileAttributesW(target_.c_str()), expected) << before;
        SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(WholeFile, MissingFileIsReportedAtOnceAndNotCreated) {
    const auto start = Clock::now();
    for (bool reading : {true, false}) {
        try {
            if (reading) {
                whole_file::Read(Utf8(target_));
            } else {
                whole_file::Write(Utf8(target_), "text");
            }
            ADD_FAILURE() << "no error";
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(error.Record().Number, base::kErrFileNotFound);
            EXPECT_NE(error.Record().Description.find(Utf8(target_)), std::string::npos);
        }
    }
    EXPECT_TRUE(folder_.Names().empty());
    EXPECT_LT(MillisecondsSince(start), 1000) << "a missing file was waited for";
}

TEST_F(WholeFile, ReadOnlyFileIsReportedAndLeftAlone) {
    files::FileApi().RetryBudgetMs = 300;
    WriteBytes(target_, "old");
    SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY);
    const base::ErrorRecord record = ExpectWriteFails("new", "old");
    EXPECT_EQ(record.Number, base::kErrPermissionDenied);
    EXPECT_NE(record.Description.find("アクセスが拒否"), std::string::npos) << record.Description;
    EXPECT_TRUE(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(WholeFile, WaitsForAHolderThatLetsGoWithinTheRetryTime) {
    WriteBytes(target_, "old");
    for (bool reading : {true, false}) {
        const auto start = Clock::now();
        {
            Holder holder(target_, 0, 700);
            if (reading) {
                EXPECT_EQ(whole_file::Read(Utf8(target_)), "old");
            } else {
                whole_file::Write(Utf8(target_), "new");
            }
        }
        EXPECT_GE(MillisecondsSince(start), 600) << "the holder did not block";
    }
    EXPECT_EQ(ReadBytes(target_), "new\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
}

// Holds the file for reading and writing, sharing it as told, until the end of the scope.
struct ScopedHold {
    explicit ScopedHold(const std::wstring& path, DWORD share = 0)
        : file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    }
    ~ScopedHold() { CloseHandle(file); }
    HANDLE file;
};

TEST_F(WholeFile, GivesUpOnAHolderAfterTheRetryTimeAndLeavesTheFile) {
    WriteBytes(target_, "old");
    PausedClock clock;
    const DWORD pause = files::FileApi().RetryPauseMs;
    // What a user waits by default: a few seconds.
    const DWORD byDefault = files::WholeFileApi{}.RetryBudgetMs;
    EXPECT_GE(byDefault, 3500u);
    EXPECT_LT(byDefault, 4900u);
    for (const DWORD budget : {DWORD{1000}, byDefault}) {
        files::FileApi().RetryBudgetMs = budget;
        for (bool reading : {true, false}) {
            const std::string what = std::to_string(budget) + (reading ? " ms, reading" : " ms, writing");
            base::ErrorRecord record;
            clock.Restart();
            {
                ScopedHold holder(target_);
                try {
                    if (reading) {
                        whole_file::Read(Utf8(target_));
                    } else {
                        whole_file::Write(Utf8(target_), "new");
                    }
                    ADD_FAILURE() << what << ": went through a lock";
                } catch (const base::RaisedError& error) {
                    record = error.Record();
                }
            }
            // One retry time for the first step that meets the hold, then the error.
            EXPECT_GE(clock.Waited(), budget) << what;
            EXPECT_LE(clock.Waited(), budget + pause) << what;
            EXPECT_EQ(record.Number, base::kErrPermissionDenied) << what;
            EXPECT_NE(record.Description.find("使用中"), std::string::npos) << record.Description;
            EXPECT_NE(record.Description.find("エラー番号 32）"), std::string::npos) << record.Description;
            EXPECT_EQ(ReadBytes(target_), "old") << what;
            EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << what;
        }
    }
}

// A program that holds the file for writing keeps a run out even when it shares the file
// with other writers: what it writes must not be lost under the run's new content.
TEST_F(WholeFile, HolderThatMayWriteKeepsTheRunOut) {
    PausedClock clock;
    WriteBytes(target_, "old content");
    {
        ScopedHold holder(target_, FILE_SHARE_READ | FILE_SHARE_WRITE);
        const base::ErrorRecord record = ExpectWriteFails("new", "old content");
        EXPECT_NE(record.Description.find("使用中"), std::string::npos) << record.Description;
    }
    EXPECT_GE(clock.Waited(), files::FileApi().RetryBudgetMs) << "given up before the retry time";
}

TEST_F(WholeFile, HardLinkedFileStaysOneFileUnderAllItsNames) {
    WriteBytes(target_, "old");
    const std::wstring other = folder_ / L"other name.txt";
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), target_.c_str(), nullptr)) << GetLastError();
    whole_file::Write(Utf8(target_), "new");
    EXPECT_EQ(ReadBytes(target_), "new\r\n");
    EXPECT_EQ(ReadBytes(other), "new\r\n");
    EXPECT_EQ(IdentityOf(target_), IdentityOf(other));
}

// Injected failures below the whole-file write. Function pointers carry no context: the fakes
// read theirs from here.
struct Injected {
    DWORD error = ERROR_SUCCESS;
    std::wstring target;            // the user's file
    HANDLE targetHandle = nullptr;  // its handle while open
    int failuresLeft = 0;           // failing calls before the real function runs again
    bool partial = false;           // write half of the bytes before failing
} injected;

bool FailNow() {
    if (injected.failuresLeft == 0) return false;
    if (injected.failuresLeft > 0) --injected.failuresLeft;
    SetLastError(injected.error);
    return true;
}

BOOL WINAPI FailingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    if (!FailNow()) return WriteFile(file, data, size, written, at);
    if (injected.partial && size > 1) WriteFile(file, data, size / 2, written, at);
    SetLastError(injected.error);
    return FALSE;
}

BOOL WINAPI FailingTargetWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    if (file != injected.targetHandle) return WriteFile(file, data, size, written, at);
    return FailingWrite(file, data, size, written, at);
}

BOOL WINAPI FailingFlush(HANDLE file) { return FailNow() ? FALSE : FlushFileBuffers(file); }

BOOL WINAPI FailingSetEnd(HANDLE file) { return FailNow() ? FALSE : SetEndOfFile(file); }

BOOL WINAPI RefusedMove(LPCWSTR, LPCWSTR, DWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI FailingMove(LPCWSTR, LPCWSTR, DWORD) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// A folder that refuses new files: only the user's file can be opened there. The
// temporary folder still takes them.
HANDLE WINAPI NoNewFiles(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE model) {
    const std::wstring folder = injected.target.substr(0, injected.target.rfind(L'\\') + 1);
    if (disposition == CREATE_NEW &&
        std::wstring(path).find(folder.substr(folder.find(L':') - 1)) != std::wstring::npos) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileW(path, access, share, security, disposition, flags, model);
    if (injected.target == path) injected.targetHandle = file;
    return file;
}

TEST_F(WholeFile, FailureWhileWritingTheNewFileLeavesTheOldContent) {
    struct Case {
        const char* what;
        void (*inject)(files::WholeFileApi&);
        DWORD error;
        int32_t number;
        int failures = -1;
    } cases[] = {
        {"disk full", [](files::WholeFileApi& api) { api.Write = FailingWrite; }, ERROR_DISK_FULL, base::kErrDiskFull},
        {"I/O error", [](files::WholeFileApi& api) { api.Write = FailingWrite; }, ERROR_IO_DEVICE, base::kErrDeviceIo},
        {"flush", [](files::WholeFileApi& api) { api.Flush = FailingFlush; }, ERROR_WRITE_FAULT, base::kErrDeviceIo},
        // A flush that failed once is not tried again: a later one that succeeds proves
        // nothing of the data the failed one lost.
        {"flush fails once", [](files::WholeFileApi& api) { api.Flush = FailingFlush; }, ERROR_IO_DEVICE,
         base::kErrDeviceIo, 1},
    };
    files::FileApi().RetryBudgetMs = 300;
    for (const auto& c : cases) {
        WriteBytes(target_, "old content");
        files::FileApi() = saved_;
        files::FileApi().RetryBudgetMs = 300;
        c.inject(files::FileApi());
        injected = {c.error, target_, nullptr, c.failures, true};
        const base::ErrorRecord record = ExpectWriteFails(std::string(100000, 'n'), "old content");
        EXPECT_EQ(record.Number, c.number) << c.what;
        EXPECT_NE(record.Description.find("元の内容のまま"), std::string::npos) << c.what;
    }
}

// A rename that fails while the user's file is still under its name removes the new file.
TEST_F(WholeFile, FailedRenameLeavesTheOldFileAndRemovesTheNew) {
    WriteBytes(target_, "old content");
    files::FileApi().RetryBudgetMs = 200;
    files::FileApi().Move = FailingMove;
    const base::ErrorRecord record = ExpectWriteFails("new", "old content");
    EXPECT_EQ(record.Number, base::kErrDeviceIo);
}

TEST_F(WholeFile, WritesInPlaceWhereNoNewFileCanReplaceTheOld) {
    struct Case {
        const char* what;
        void (*inject)(files::WholeFileApi&);
    } cases[] = {
        {"folder refuses new files", [](files::WholeFileApi& api) { api.CreateFile = NoNewFiles; }},
        {"rename refused", [](files::WholeFileApi& api) { api.Move = RefusedMove; }},
    };
    for (const auto& c : cases) {
        for (const std::string& text : {std::string("short"), std::string(5000, 'L')}) {
            WriteBytes(target_, "old content, somewhat long");
            SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_HIDDEN);
            const FileIdentity identity = IdentityOf(target_);
            files::FileApi() = saved_;
            c.inject(files::FileApi());
            injected = {ERROR_SUCCESS, target_, nullptr, 0, false};
            whole_file::Write(Utf8(target_), text);
            EXPECT_EQ(ReadBytes(target_), text + "\r\n") << c.what;
            EXPECT_EQ(IdentityOf(target_), identity) << c.what;
            EXPECT_TRUE(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_HIDDEN) << c.what;
            EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << c.what;
            SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
}

// LF-only lines fill the first piece and a CR LF comes further on: the file's lines end at
// CR LF, so the conversion reads the file again and writes the new text again from its
// start, which is shorter than what the first try wrote: the new file is cut to its length.
// Where no new file can be made, the same content is written over the file itself.
TEST_F(WholeFile, ConvertsAFileReadAgainToItsOwnLength) {
    std::string content;
    while (content.size() <= conversion::kConversionPieceBytes) content += "12 x\n";
    content += "end\r\n";
    const std::string expected = "00100 x\n" + content.substr(5);
    const conversion::ConversionSettings settings{
        conversion::ConversionMode::Add, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
    for (const bool newFile : {true, false}) {
        WriteBytes(target_, content);
        files::FileApi() = saved_;
        if (!newFile) files::FileApi().CreateFile = NoNewFiles;
        injected = {ERROR_SUCCESS, target_, nullptr, 0, false};
        ASSERT_EQ(files::ConvertFile(Utf8(target_), settings), conversion::ConversionOutcome::Converted);
        EXPECT_TRUE(ReadBytes(target_) == expected) << "new file " << newFile;
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
    }
}

// Each step fails once, with an error that is not retried, so that the undo after it runs
// through the real functions.
TEST_F(WholeFile, InPlaceFailureIsUndone) {
    struct Case {
        const char* what;
        void (*inject)(files::WholeFileApi&);
        size_t newLength;
    } cases[] = {
        // Growing the file reserves the space before any old byte is overwritten.
        {"disk full while setting the length", [](files::WholeFileApi& api) { api.SetEnd = FailingSetEnd; }, 100000},
        {"write breaks off halfway", [](files::WholeFileApi& api) { api.Write = FailingTargetWrite; }, 10},
        {"flush fails", [](files::WholeFileApi& api) { api.Flush = FailingFlush; }, 10},
    };
    const std::string old = "old content, the user's own";
    for (const auto& c : cases) {
        WriteBytes(target_, old);
        files::FileApi() = saved_;
        files::FileApi().CreateFile = NoNewFiles;
        c.inject(files::FileApi());
        injected = {ERROR_DISK_FULL, target_, nullptr, 1, true};
        const base::ErrorRecord record = ExpectWriteFails(std::string(c.newLength, 'n'), old);
        EXPECT_EQ(record.Number, base::kErrDiskFull) << c.what;
        EXPECT_EQ(injected.failuresLeft, 0) << c.what << ": the failure was not reached";
    }
}

TEST_F(WholeFile, FailedUndoNamesTheBackupOfTheOldContent) {
    const std::string old = "old content, the user's own";
    WriteBytes(target_, old);
    files::FileApi().RetryBudgetMs = 200;
    files::FileApi().CreateFile = NoNewFiles;
    files::FileApi().Write = FailingTargetWrite;
    injected = {ERROR_IO_DEVICE, target_, nullptr, -1, true};
    try {
        whole_file::Write(Utf8(target_), "new text, longer than the old content was");
        FAIL() << "no error";
    } catch (const base::RaisedError& error) {
        const std::vector<std::wstring> backups = BackupFiles();
        std::vector<std::wstring> added;
        std::set_difference(backups.begin(), backups.end(), backupsBefore_.begin(), backupsBefore_.end(),
                            std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(ReadBytes(added[0]), old);
        EXPECT_NE(error.Record().Description.find("「" + Utf8(added[0]) + "」に保存"), std::string::npos)
            << error.Record().Description;
        DeleteFileW(added[0].c_str());
        DeleteFileW((added[0].substr(0, added[0].size() - 7) + L".record").c_str());
    }
}

// A program that does not keep to Windows' sharing rules (one outside Wine, say) writes the
// file while the run converts it, or puts another file under its name. The run looks again
// just before its new file takes the name, and leaves what the other program wrote.
struct OtherWriter {
    std::wstring target;
    HANDLE held = nullptr;
    void (*act)(const std::wstring& target) = nullptr;
} otherWriter;

HANDLE WINAPI NoticingHold(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE model) {
    const HANDLE file = CreateFileW(path, access, share, security, disposition, flags, model);
    if ((access & GENERIC_WRITE) && std::wstring(path).ends_with(L"\\a.txt")) otherWriter.held = file;
    return file;
}

// The other program strikes in the moment the run lets go of the file.
BOOL WINAPI CloseThenOtherWrites(HANDLE file) {
    const BOOL closed = CloseHandle(file);
    if (file == otherWriter.held && otherWriter.act != nullptr)
        std::exchange(otherWriter.act, nullptr)(otherWriter.target);
    return closed;
}

TEST_F(WholeFile, FileWrittenByAnotherProgramDuringTheRunIsLeftAsItWrote) {
    struct Case {
        const char* what;
        void (*act)(const std::wstring& target);
    } cases[] = {
        {"written in place", [](const std::wstring& target) { WriteBytes(target, "the other program's text\r\n"); }},
        {"saved by rename",
         [](const std::wstring& target) {
             const std::wstring saved = target + L".saved";
             WriteBytes(saved, "the other program's text\r\n");
             MoveFileExW(saved.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
    };
    const conversion::ConversionSettings settings{
        conversion::ConversionMode::Add, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
    for (const auto& c : cases) {
        WriteBytes(target_, "one\r\ntwo\r\n");
        files::FileApi() = saved_;
        files::FileApi().CreateFile = NoticingHold;
        files::FileApi().Close = CloseThenOtherWrites;
        otherWriter = {target_, nullptr, c.act};
        try {
            files::ConvertFile(Utf8(target_), settings);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const base::RaisedError& error) {
            EXPECT_NE(error.Record().Description.find("ほかのプログラムに書き換えられました"), std::string::npos)
                << c.what << ": " << error.Record().Description;
        }
        EXPECT_EQ(otherWriter.act, nullptr) << c.what << ": the other program never wrote";
        EXPECT_EQ(ReadBytes(target_), "the other program's text\r\n") << c.what;
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << c.what;
    }
}

// A run whose new content is the old, byte for byte, writes nothing: the file stays the same
// file with its times; one that changes a byte does write.
TEST_F(WholeFile, RunThatChangesNothingWritesNothing) {
    struct Case {
        const char* what;
        conversion::ConversionMode mode;
        std::string content;
        bool changes;
    } cases[] = {
        {"removing numbers from lines that have none", conversion::ConversionMode::Remove, "abc\r\n\x82\xa0 def\r\n",
         false},
        {"numbering lines numbered so", conversion::ConversionMode::Add, "00100 abc\r\n00200 def\r\n", false},
        {"large and unchanged", conversion::ConversionMode::Remove,
         std::string(3 * conversion::kConversionPieceBytes, 'x') + "\r\n", false},
        {"the last line break missing", conversion::ConversionMode::Remove, "abc\r\ndef", true},
        {"a change in the last piece", conversion::ConversionMode::Remove,
         std::string(2 * conversion::kConversionPieceBytes, 'x') + "\r\n12 y\r\n", true},
    };
    for (const auto& c : cases) {
        WriteBytes(target_, c.content);
        constexpr uint64_t kNewYear2020 = 132223104000000000;  // an old time the file did not have
        const FILETIME old = {static_cast<DWORD>(kNewYear2020), static_cast<DWORD>(kNewYear2020 >> 32)};
        HANDLE file = CreateFileW(target_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &old);
        CloseHandle(file);
        const FileIdentity identity = IdentityOf(target_);
        const conversion::ConversionSettings settings{
            c.mode, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
        ASSERT_EQ(files::ConvertFile(Utf8(target_), settings), conversion::ConversionOutcome::Converted) << c.what;
        const FILETIME now = LastWriteTime(Utf8(target_));
        EXPECT_EQ(CompareFileTime(&now, &old) != 0, c.changes) << c.what;
        EXPECT_EQ(IdentityOf(target_) != identity, c.changes) << c.what;
        if (!c.changes) {
            EXPECT_TRUE(ReadBytes(target_) == c.content) << c.what;
        }
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << c.what;
    }
}

// The owner and DACL of a file as text.
std::wstring PermissionsOf(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return L"unreadable";
    }
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring result = text != nullptr ? text : L"none";
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

// Narrows a file's DACL to what it grants others than everyone, protected from inheritance:
// a file only its owner (and the system) may use. Under Wine: a Unix mode without bits for
// others.
void KeepOthersOut(const std::wstring& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &descriptor),
              ERROR_SUCCESS);
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID world = nullptr;
    AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &world);
    std::vector<unsigned char> room(dacl->AclSize + 64);
    auto* narrowed = reinterpret_cast<PACL>(room.data());
    InitializeAcl(narrowed, static_cast<DWORD>(room.size()), ACL_REVISION);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        GetAce(dacl, i, &ace);
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&allowed->SidStart, world)) continue;
        AddAce(narrowed, ACL_REVISION, MAXDWORD, ace, allowed->Header.AceSize);
    }
    EXPECT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    narrowed, nullptr),
              ERROR_SUCCESS);
    FreeSid(world);
    LocalFree(descriptor);
}

// A converted file keeps who may use it: its owner and DACL as they were, also where the new
// file cannot be given them exactly (Wine: a file of mode 600 stays 600).
TEST_F(WholeFile, ConvertedFileKeepsItsPermissions) {
    const conversion::ConversionSettings settings{
        conversion::ConversionMode::Add, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
    for (const bool narrowed : {false, true}) {
        WriteBytes(target_, "one\r\ntwo\r\n");
        if (narrowed) KeepOthersOut(target_);
        const std::wstring before = PermissionsOf(target_);
        ASSERT_EQ(files::ConvertFile(Utf8(target_), settings), conversion::ConversionOutcome::Converted);
        EXPECT_EQ(ReadBytes(target_), "00100 one\r\n00200 two\r\n");
        EXPECT_EQ(PermissionsOf(target_), before) << "narrowed " << narrowed;
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
        DeleteFileW(target_.c_str());
    }
}

TEST_F(WholeFile, FileBeyondMemoryIsReportedNotRead) {
    // Sparse files, so no disk space is used: 2000 MB cannot be allocated in one piece by
    // this 32-bit process, and 5 GB cannot even be counted in its memory.
    for (long long size : {2000LL << 20, 5LL << 30}) {
        HANDLE file = CreateFileW(target_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = size;
        ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
        try {
            whole_file::Read(Utf8(target_));
            ADD_FAILURE() << size << " bytes read";
        } catch (const base::RaisedError& error) {
            EXPECT_EQ(error.Record().Number, base::kErrOutOfMemory);
            EXPECT_NE(error.Record().Description.find("大きすぎ"), std::string::npos);
            EXPECT_NE(error.Record().Description.find(std::to_string(size)), std::string::npos);
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExW(target_.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ((static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, size);
    }
}

}  // namespace
