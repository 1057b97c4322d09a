// Faults injected into whole runs and into a save of the options: a disk that fills while
// the file is written, a file that another process holds for less and for more than the
// retry time, a file removed after the usability test, a settings file that cannot be
// written. Each time the file keeps its old content or gets all of its new content, the
// user reads in Japanese what happened, and nothing waits much beyond the retry time.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/Options_win.h"
#include "app/Startup_win.h"
#include "files/FileErrors.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/Environment.h"
#include "support/FileBytes.h"
#include "support/MessageBoxWatcher.h"
#include "support/PausedClock.h"
#include "support/RecordingSeams.h"
#include "support/ScratchFolder.h"
#include "ui/MainDialog_win.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

using run_test::commandLine;
using run_test::effects;

const std::vector<std::string> kCompleted = {"PressKey 116", "EndProcess"};

// Appended rather than joined with +, over which GCC 12 warns of an overlap where none is
// (its bug 105329).
std::vector<std::string> Reported(int32_t number) {
    std::string effect = "ReportError ";
    effect += std::to_string(number);
    return {effect};
}

// A text of many short lines.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

class Faults : public ::testing::Test {
   protected:
    // Runs the tool as the editor starts it, on path with the option; the boxes it showed.
    std::vector<SeenBox> RunFromEditor(const std::wstring& path, const wchar_t* option) {
        commandLine = L"\"C:\\Tools\\Zorvek.exe\" \"" + path + L"\" " + option;
        effects.clear();
        BoxWatcher watcher;
        app::Main();
        return watcher.Boxes();
    }

    // The error box itself is the real one.
    run_test::RecordingSeams seams_{true};
    ScratchFolder folder_;
    const std::wstring file_ = folder_ / L"a.txt";
};

// The one box of a failed run: the unexpected-error box with the given words in its text.
void ExpectOneErrorBox(const std::vector<SeenBox>& boxes, std::initializer_list<const char*> words) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"警告");
    EXPECT_TRUE(boxes[0].stopIcon);
    const std::string text = platform::WideToUtf8(boxes[0].text);
    for (const char* word : words) EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
}

LARGE_INTEGER SizeOf(HANDLE file) {
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    return size;
}

// A disk with no room left: bytes can be written over, but a file cannot grow, and growing
// a file by setting its end fails as it does on a full disk that allocates the new length.

BOOL WINAPI FullDiskWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    const uint64_t offset = at ? (uint64_t{at->OffsetHigh} << 32 | at->Offset) : 0;
    const auto room = static_cast<uint64_t>(SizeOf(file).QuadPart);
    if (offset + size <= room) return WriteFile(file, data, size, written, at);
    if (offset < room) WriteFile(file, data, static_cast<DWORD>(room - offset), written, at);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI FullDiskSetEnd(HANDLE file) {
    LARGE_INTEGER position = {};
    SetFilePointerEx(file, {}, &position, FILE_CURRENT);
    if (position.QuadPart > SizeOf(file).QuadPart) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return SetEndOfFile(file);
}

// Neither a new file beside the target nor a rewrite in place (of a linked file, whose old
// content is first copied aside) finds room: the run reports it at once and the file keeps
// every old byte, under all of its names.
TEST_F(Faults, DiskFullWhileWritingLeavesTheOldContent) {
    std::string numbered;
    for (int i = 1; i <= 500; ++i) {
        char line[32];
        snprintf(line, sizeof line, "%05d x\r\n", i * 100);
        numbered += line;
    }
    const std::wstring otherName = folder_ / L"other name.txt";
    struct Case {
        const char* what;
        bool linked;  // a hard link: written in place instead of replaced
        const wchar_t* option;
        std::string before;
    } cases[] = {
        {"longer text", false, L"-S", Lines(500)},
        {"shorter text", false, L"-D", numbered},
        {"linked file, longer text", true, L"-S", Lines(500)},
        {"linked file, shorter text", true, L"-D", numbered},
    };
    for (const auto& c : cases) {
        WriteBytes(file_, c.before);
        if (c.linked) {
            ASSERT_TRUE(CreateHardLinkW(otherName.c_str(), file_.c_str(), nullptr)) << GetLastError();
        }
        files::FileApi() = seams_.OriginalFileApi();
        files::FileApi().Write = FullDiskWrite;
        files::FileApi().SetEnd = FullDiskSetEnd;
        const auto start = Clock::now();
        const std::vector<SeenBox> boxes = RunFromEditor(file_, c.option);
        EXPECT_LT(MillisecondsSince(start), 2000) << c.what << ": a full disk was waited for";
        EXPECT_EQ(effects, Reported(base::kErrDiskFull)) << c.what;
        ExpectOneErrorBox(boxes, {"空き容量", "元の内容のまま"});
        EXPECT_TRUE(ReadBytes(file_) == c.before) << c.what;
        if (c.linked) {
            EXPECT_TRUE(ReadBytes(otherName) == c.before) << c.what;
            DeleteFileW(otherName.c_str());
        }
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << c.what;
    }
}

}  // namespace

// A file system that really fills up: a small one mounted for the test by
// tests/windows/harden_small_disk, which names a folder on it in ZORVEK_SMALL_DISK. A new
// file beside the target needs room for the whole new text; a linked file, rewritten in
// place, only for what it grows by, and where that room is missing halfway through the
// write, the old bytes are put back.
TEST_F(Faults, RealDiskThatFillsUpLeavesTheOldContentOrTakesAllOfTheNew) {
    wchar_t mounted[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ZORVEK_SMALL_DISK", mounted, MAX_PATH) == 0) {
        GTEST_SKIP() << "needs ZORVEK_SMALL_DISK (tests/windows/harden_small_disk)";
    }
    const std::wstring folder = mounted;
    const std::wstring target = folder + L"\\メモ.txt";
    const std::wstring otherName = folder + L"\\other name.txt";
    const std::wstring filler = folder + L"\\filler";
    const std::string before = Lines(900);  // about 9 KB, and 5 KB more with numbers
    std::string numbered;
    for (int i = 0; i < 900; ++i) {
        char line[32];
        snprintf(line, sizeof line, "%05d line %d\r\n", (i + 1) * 100, i);
        numbered += line;
    }
    struct Case {
        const char* what;
        bool linked;
        LONGLONG room;  // bytes left free on the disk
        bool completes;
    } cases[] = {
        {"new file beside the target", false, 8192, false},
        {"in place, no room to grow", true, 0, false},
        {"in place, room to grow but none for a copy", true, 8192, true},
    };
    for (const auto& c : cases) {
        WriteBytes(target, before);
        if (c.linked) {
            ASSERT_TRUE(CreateHardLinkW(otherName.c_str(), target.c_str(), nullptr)) << GetLastError();
        }
        // Everything else the disk holds goes to a filler, then the room is given back.
        HANDLE fill = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(fill, INVALID_HANDLE_VALUE);
        const std::string block(4096, 'f');
        DWORD written = 0;
        while (WriteFile(fill, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
               written == block.size()) {
        }
        const DWORD fullError = GetLastError();
        LARGE_INTEGER size = {};
        GetFileSizeEx(fill, &size);
        size.QuadPart -= c.room;
        SetFilePointerEx(fill, size, nullptr, FILE_BEGIN);
        SetEndOfFile(fill);
        CloseHandle(fill);
        ASSERT_EQ(fullError, static_cast<DWORD>(ERROR_DISK_FULL));

        const auto start = Clock::now();
        const std::vector<SeenBox> boxes = RunFromEditor(target, L"-S");
        EXPECT_LT(MillisecondsSince(start), 3000) << c.what;
        const std::string expected = c.completes ? numbered : before;
        if (c.completes) {
            EXPECT_EQ(effects, kCompleted) << c.what;
            EXPECT_TRUE(boxes.empty()) << c.what;
        } else {
            EXPECT_EQ(effects, Reported(base::kErrDiskFull)) << c.what;
            ExpectOneErrorBox(boxes, {"空き容量", "元の内容のまま"});
        }
        EXPECT_TRUE(ReadBytes(target) == expected) << c.what;
        if (c.linked) {
            EXPECT_TRUE(ReadBytes(otherName) == expected) << c.what;
        }

        WIN32_FIND_DATAW entry;
        std::vector<std::wstring> names;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        do {
            if (entry.cFileName[0] != L'.') names.emplace_back(entry.cFileName);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        std::sort(names.begin(), names.end());
        std::vector<std::wstring> left = {L"filler", L"メモ.txt"};
        if (c.linked) left.push_back(L"other name.txt");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(names, left) << c.what << ": something was left behind on the full disk";
        DeleteFileW(filler.c_str());
        DeleteFileW(otherName.c_str());
        DeleteFileW(target.c_str());
    }
}

// A save of the options on a disk that is full to the last byte: the settings file keeps
// every byte, nothing is left beside it, and the failure is reported, not lost.
TEST_F(Faults, RealDiskFullKeepsTheSettingsFileByteForByte) {
    wchar_t mounted[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ZORVEK_SMALL_DISK", mounted, MAX_PATH) == 0) {
        GTEST_SKIP() << "needs ZORVEK_SMALL_DISK (tests/windows/harden_small_disk)";
    }
    const std::wstring folder = mounted;
    const std::wstring ini = folder + L"\\Zorvek.ini";
    const std::wstring filler = folder + L"\\filler";
    const std::string bytes = "[other]\r\nx=1\r\n[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n";
    WriteBytes(ini, bytes);
    HANDLE fill = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(fill, INVALID_HANDLE_VALUE);
    const std::string block(4096, 'f');
    DWORD written = 0;
    while (WriteFile(fill, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
           written == block.size()) {
    }
    while (WriteFile(fill, block.data(), 1, &written, nullptr) && written == 1) {
    }
    CloseHandle(fill);

    settings::RunRequest options;
    options.digits = 9;
    options.first = options.step = base::FixedPoint::FromWhole(12345);
    base::ErrorRecord failure;
    try {
        app::SaveOptionsTo(Utf8(ini), options);
        ADD_FAILURE() << "the save went through on a full disk";
    } catch (const base::RaisedError& error) {
        failure = error.Record();
    }
    EXPECT_EQ(failure.Number, base::kErrDiskFull) << failure.Description;
    BoxWatcher watcher;
    ui::ReportError(failure);
    ExpectOneErrorBox(watcher.Boxes(), {"オプションを保存できませんでした", "空き容量", "変更されていません"});
    EXPECT_EQ(ReadBytes(ini), bytes);
    std::vector<std::wstring> names = NamesIn(folder);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Zorvek.ini", L"filler"}));
    DeleteFileW(filler.c_str());
    DeleteFileW(ini.c_str());
}

// Another process that holds the file for a while, as an editor or a backup program may:
// this test program started again, running only the disabled test below.
enum class Hold {
    Exclusive,   // opened for reading and writing, shared with nobody
    NoReplacing  // opened for writing, shared for reading and writing but not deleting
};

// It lets go after the given time, or when told to.
class OtherProcessHolder {
   public:
    OtherProcessHolder(const std::wstring& path, Hold hold, DWORD milliseconds) {
        static int serial = 0;
        const std::wstring readyName =
            L"Local\\ZorvekHolder" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(serial++);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
        const std::wstring releaseName = readyName + L"_release";
        release_ = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
        wchar_t self[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        std::wstring commandLine =
            L"\"" + std::wstring(self) +
            L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_OtherProcess.HoldsTheFile";
        SetEnvironmentVariableW(L"ZORVEK_HOLD_PATH", path.c_str());
        SetEnvironmentVariableW(L"ZORVEK_HOLD_KIND", hold == Hold::Exclusive ? L"exclusive" : L"no replacing");
        SetEnvironmentVariableW(L"ZORVEK_HOLD_MS", std::to_wstring(milliseconds).c_str());
        SetEnvironmentVariableW(L"ZORVEK_HOLD_READY", readyName.c_str());
        SetEnvironmentVariableW(L"ZORVEK_HOLD_RELEASE", releaseName.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                            nullptr, nullptr, &startup, &process_);
        for (const wchar_t* name : {L"ZORVEK_HOLD_PATH", L"ZORVEK_HOLD_KIND", L"ZORVEK_HOLD_MS", L"ZORVEK_HOLD_READY",
                                    L"ZORVEK_HOLD_RELEASE"}) {
            SetEnvironmentVariableW(name, nullptr);
        }
        EXPECT_TRUE(started) << GetLastError();
        if (!started) return;
        // Starting a process under Wine takes a moment; the hold counts from when it holds.
        const HANDLE waits[] = {ready_, process_.hProcess};
        EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 30000), WAIT_OBJECT_0) << "the holder did not take the file";
    }
    ~OtherProcessHolder() {
        Release();
        if (process_.hProcess != nullptr) {
            EXPECT_EQ(WaitForSingleObject(process_.hProcess, 30000), WAIT_OBJECT_0);
            DWORD exitCode = 1;
            GetExitCodeProcess(process_.hProcess, &exitCode);
            EXPECT_EQ(exitCode, 0u) << "the holder failed";
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        CloseHandle(ready_);
        CloseHandle(release_);
    }
    void Release() { SetEvent(release_); }
    OtherProcessHolder(const OtherProcessHolder&) = delete;
    OtherProcessHolder& operator=(const OtherProcessHolder&) = delete;

   private:
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_ = {};
};

// The holder's side: opens the file as told, says so, and lets go after the given time or
// when told to.
TEST(DISABLED_OtherProcess, HoldsTheFile) {
    const std::wstring path = Environment(L"ZORVEK_HOLD_PATH");
    const bool exclusive = Environment(L"ZORVEK_HOLD_KIND") == L"exclusive";
    const DWORD milliseconds = std::stoul(Environment(L"ZORVEK_HOLD_MS"));
    const HANDLE file =
        CreateFileW(path.c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                    exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, Environment(L"ZORVEK_HOLD_READY").c_str());
    ASSERT_NE(ready, nullptr);
    SetEvent(ready);
    CloseHandle(ready);
    const HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Environment(L"ZORVEK_HOLD_RELEASE").c_str());
    ASSERT_NE(release, nullptr);
    WaitForSingleObject(release, milliseconds);
    CloseHandle(release);
    CloseHandle(file);
}

// A holder that lets go within the retry time is waited for; one that holds on longer is
// reported, also when it shares the file with other writers: a run never writes beside
// another writer. The one that lets go does so in real time; for the others the retry time
// passes on the paused clock, and they let go once the run has given up.
TEST_F(Faults, FileHeldByAnotherProcessIsWaitedForWithinTheRetryTimeOnly) {
    constexpr DWORD kBudget = 1500;
    constexpr DWORD kUntilReleased = 30000;
    struct Case {
        Hold hold;
        DWORD milliseconds;
        bool completes;
    } cases[] = {
        {Hold::Exclusive, 600, true},
        {Hold::Exclusive, kUntilReleased, false},
        {Hold::NoReplacing, kUntilReleased, false},
    };
    for (const auto& c : cases) {
        const std::string what = (c.hold == Hold::Exclusive ? "exclusive, " : "no replacing, ") +
                                 (c.completes ? std::to_string(c.milliseconds) + " ms" : "until released");
        WriteBytes(file_, "alpha\r\nbeta\r\n");
        files::FileApi() = seams_.OriginalFileApi();
        files::FileApi().RetryBudgetMs = kBudget;
        std::optional<PausedClock> clock;
        if (!c.completes) clock.emplace();
        std::vector<SeenBox> boxes;
        long long elapsed = 0;
        {
            OtherProcessHolder holder(file_, c.hold, c.milliseconds);
            const auto start = Clock::now();
            boxes = RunFromEditor(file_, L"-S");
            elapsed = MillisecondsSince(start);
            holder.Release();
        }
        if (c.completes) {
            EXPECT_EQ(effects, kCompleted) << what;
            EXPECT_TRUE(boxes.empty()) << what;
            EXPECT_EQ(ReadBytes(file_), "00100 alpha\r\n00200 beta\r\n") << what;
            EXPECT_GE(elapsed, 400) << what << ": the hold did not stop the run";
        } else {
            EXPECT_EQ(effects, Reported(base::kErrPermissionDenied)) << what;
            ExpectOneErrorBox(boxes, {"使用中", "閉じてから"});
            EXPECT_EQ(ReadBytes(file_), "alpha\r\nbeta\r\n") << what;
            // One retry time for the read; a write never starts without the read.
            EXPECT_GE(clock->Waited(), kBudget) << what;
            EXPECT_LE(clock->Waited(), kBudget + files::FileApi().RetryPauseMs) << what;
        }
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"}) << what;
    }
}

// Removed after the usability test found it, before the read: reported at once, and not
// made again. Once the run holds the file, nobody can remove it until the run ends.
HANDLE WINAPI RemovedBeforeOpening(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE model) {
    DeleteFileW(path);
    return CreateFileW(path, access, share, security, disposition, flags, model);
}

// The file the fake below removes: it is given only the new file's handle.
std::wstring removedTarget;
bool removedWhileHeld = false;

BOOL WINAPI RemovedBeforeReplacing(HANDLE newFile) {
    removedWhileHeld = removedWhileHeld || DeleteFileW(removedTarget.c_str());
    return FlushFileBuffers(newFile);
}

TEST_F(Faults, FileRemovedAfterTheUsabilityTestIsReportedAndNotMadeAgain) {
    removedTarget = file_;
    WriteBytes(file_, "alpha\r\n");
    files::FileApi() = seams_.OriginalFileApi();
    files::FileApi().CreateFile = RemovedBeforeOpening;
    const auto start = Clock::now();
    const std::vector<SeenBox> boxes = RunFromEditor(file_, L"-D");
    EXPECT_LT(MillisecondsSince(start), 1000) << "a removed file was waited for";
    EXPECT_EQ(effects, Reported(base::kErrFileNotFound));
    ExpectOneErrorBox(boxes, {"見つかりません", Utf8(file_).c_str()});
    EXPECT_TRUE(folder_.Names().empty());

    WriteBytes(file_, "00100 alpha\r\n");
    files::FileApi() = seams_.OriginalFileApi();
    files::FileApi().Flush = RemovedBeforeReplacing;
    EXPECT_TRUE(RunFromEditor(file_, L"-D").empty());
    EXPECT_FALSE(removedWhileHeld) << "the file was removed while the run held it";
    EXPECT_EQ(effects, kCompleted);
    EXPECT_EQ(ReadBytes(file_), "alpha\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
}

// A save of the options that cannot be written is refused before anything is written, and
// the box says why; nothing waits for a settings file that another program holds.
TEST_F(Faults, SettingsFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    const std::wstring ini = folder_ / L"Zorvek.ini";
    const std::string bytes = "[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n";
    struct Case {
        const char* what;
        const char* words;
        DWORD attributes;
        bool held;
    } cases[] = {
        {"read-only", "読み取り専用", FILE_ATTRIBUTE_READONLY, false},
        {"held by another program", "使用中", FILE_ATTRIBUTE_NORMAL, true},
    };
    for (const auto& c : cases) {
        WriteBytes(ini, bytes);
        SetFileAttributesW(ini.c_str(), c.attributes);
        settings::RunRequest options;
        options.digits = 9;
        options.first = options.step = base::FixedPoint::FromWhole(1);
        HANDLE holder = c.held ? CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
        base::ErrorRecord failure;
        const auto start = Clock::now();
        try {
            app::SaveOptionsTo(Utf8(ini), options);
            ADD_FAILURE() << c.what << ": the save went through";
        } catch (const base::RaisedError& error) {
            failure = error.Record();
        }
        EXPECT_LT(MillisecondsSince(start), 1000) << c.what;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        BoxWatcher watcher;
        ui::ReportError(failure);
        ExpectOneErrorBox(watcher.Boxes(), {"オプションを保存できませんでした", c.words, "変更されていません"});
        SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadBytes(ini), bytes) << c.what;
    }
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"Zorvek.ini"});
}
