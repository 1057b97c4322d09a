// A run at the edges of its file: reached through symbolic links, named in another case or
// with the long-path prefix, killed at each step, running beside a second run or another
// program that reads or writes the file, and a folder that takes the file's name. Each time
// the user's name holds the old content or the new one, and nothing anyone wrote is lost.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/WholeFile_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/FileBytes.h"
#include "support/RecordingSeams.h"
#include "support/ScratchFolder.h"

namespace {

// Two numeric words per line: each run of -D takes one, so a run whose work was lost shows.
const std::string kTwice = "1 2 alpha\r\n3 4 beta\r\n";
const std::string kOnce = "2 alpha\r\n4 beta\r\n";
const std::string kNone = "alpha\r\nbeta\r\n";

conversion::ConversionOutcome Convert(const std::wstring& path, conversion::ConversionMode mode) {
    const settings::RunRequest defaults;
    const conversion::ConversionSettings settings{mode,
                                                  defaults.digits,
                                                  defaults.first,
                                                  defaults.step,
                                                  platform::UserNumberFormatAnsi(),
                                                  platform::UserNumberFormatUtf8()};
    return files::ConvertFile(Utf8(path), settings);
}

base::ErrorRecord ConvertFails(const std::wstring& path, conversion::ConversionMode mode) {
    try {
        Convert(path, mode);
        ADD_FAILURE() << "the run succeeded";
    } catch (const base::RaisedError& error) {
        return error.Record();
    }
    return {};
}

// The Linux path of a Windows one, for the commands run on the Linux side of Wine.
std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return {};
    char* unix = toUnix(path.c_str());
    if (unix == nullptr) return {};
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a program and waits for it; its exit code, or -1 when it could not start.
int RunAndWait(std::wstring commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, 10000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// A real symbolic link, made by the Linux side (Wine follows such links as Windows does).
bool MakeSymbolicLink(const std::wstring& link, const std::string& pointsTo) {
    const std::string unixLink = UnixPath(link);
    if (unixLink.empty()) return false;
    RunAndWait(platform::Utf8ToWide("/bin/ln -s \"" + pointsTo + "\" \"" + unixLink + "\""));
    // Wine does not always learn when a Linux program ends: the link is looked for a while.
    for (int tries = 0; tries < 100; ++tries) {
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    return false;
}

// Removed from the Linux side while its file is still there: Wine removes the file a link
// leads to, and lists no link that leads nowhere.
bool RemoveSymbolicLink(const std::wstring& link) {
    RunAndWait(platform::Utf8ToWide("/bin/rm -f \"" + UnixPath(link) + "\""));
    for (int tries = 0; tries < 100; ++tries) {
        if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    return false;
}

std::wstring FinalPath(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    wchar_t final[1024] = {};
    GetFinalPathNameByHandleW(file, final, 1024, FILE_NAME_NORMALIZED);
    CloseHandle(file);
    return final;
}

// A link leads elsewhere; a file put in its place leads to itself.
bool LeadsTo(const std::wstring& link, const std::wstring& file) {
    return FinalPath(link) == FinalPath(file) && FinalPath(link) != L"\\\\?\\" + link;
}

TEST(Links, TheFileALinkNamesIsConvertedInItsFolderAndTheLinkStays) {
    struct Case {
        const char* what;
        const wchar_t* folder;  // of the link, under the scratch folder; the file is in real
        const char* pointsTo;   // as the link holds it
    } cases[] = {
        {"link in another folder", L"links", "../real/target.txt"},
        {"link beside its file", L"real", "target.txt"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        CreateDirectoryW((folder / L"real").c_str(), nullptr);
        CreateDirectoryW((folder / L"links").c_str(), nullptr);
        const std::wstring real = folder / L"real\\target.txt";
        const std::wstring link = folder / (std::wstring(c.folder) + L"\\sym.txt");
        WriteBytes(real, kTwice);
        ASSERT_TRUE(MakeSymbolicLink(link, c.pointsTo)) << c.what;
        run_test::RecordingSeams seams;
        EXPECT_EQ(Convert(link, conversion::ConversionMode::Remove), conversion::ConversionOutcome::Converted)
            << c.what;
        EXPECT_EQ(ReadBytes(real), kOnce) << c.what << ": the real file";
        EXPECT_TRUE(LeadsTo(link, real)) << c.what << ": the link is no longer a link";
        EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"links", L"real"})) << c.what;
        EXPECT_TRUE(RemoveSymbolicLink(link)) << c.what;
    }
}

class Paths : public ::testing::Test {
   protected:
    run_test::RecordingSeams seams_;
    ScratchFolder folder_;
};

TEST_F(Paths, NameInAnotherCaseKeepsTheCaseOnDisk) {
    WriteBytes(folder_ / L"unc.txt", kTwice);
    EXPECT_EQ(Convert(folder_ / L"UNC.TXT", conversion::ConversionMode::Remove),
              conversion::ConversionOutcome::Converted);
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"unc.txt"});
    EXPECT_EQ(ReadBytes(folder_ / L"unc.txt"), kOnce);
}

TEST_F(Paths, LongPathPrefixIsAPathNotAWildcard) {
    const std::wstring file = folder_ / L"a.txt";
    WriteBytes(file, kTwice);
    const std::wstring prefixed = L"\\\\?\\" + file;
    EXPECT_TRUE(app::IsUsableTarget(Utf8(prefixed)));
    EXPECT_FALSE(app::IsUsableTarget(Utf8(L"\\\\?\\" + folder_ / L"?.txt")));
    run_test::commandLine = L"Zorvek.exe \"" + prefixed + L"\" -D";
    app::Main();
    EXPECT_EQ(run_test::effects, (std::vector<std::string>{"PressKey 116", "EndProcess"}));
    EXPECT_EQ(ReadBytes(file), kOnce);
}

// The program that runs the conversion in a process of its own and dies or pauses at a step.
std::wstring SeamedRunPath() {
    std::wstring path = BuiltProgramPath();
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"zorvek_seamed_run.exe";
}

class SeamedRun {
   public:
    SeamedRun(const std::wstring& file, const wchar_t* mode, const wchar_t* step, DWORD pauseMs = 0,
              const std::wstring& event = L"") {
        std::wstring commandLine = L"\"" + SeamedRunPath() + L"\" \"" + file + L"\" " + mode + L" " + step + L" " +
                                   std::to_wstring(pauseMs) + L" " + (event.empty() ? L"-" : event);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process_))
            << GetLastError();
    }
    ~SeamedRun() {
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    int ExitCode() {
        EXPECT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

   private:
    PROCESS_INFORMATION process_ = {};
};

class Interrupted : public ::testing::Test {
   protected:
    ScratchFolder folder_;
    const std::wstring file_ = folder_ / L"a.txt";
};

// A run killed at each step leaves the old content or the new one under the name, and at
// most a file of its own name pattern, which the next run removes; files of the user's
// that only look alike, and a temp file of a live process, stay.
TEST_F(Interrupted, KilledRunLeavesOldOrNewContentAndTheNextRunClearsUp) {
    struct Case {
        const wchar_t* step;
        const std::string& content;
    } cases[] = {
        {L"die-writing", kTwice},
        {L"die-written", kTwice},
        {L"die-before-rename", kTwice},
        {L"die-after-rename", kOnce},
    };
    // A file as big as several pieces, so that the kill while writing falls halfway.
    std::string big;
    while (big.size() < 3 * conversion::kConversionPieceBytes) big += kTwice;
    std::string bigOnce;
    while (bigOnce.size() < big.size() / kTwice.size() * kOnce.size()) bigOnce += kOnce;
    const std::vector<std::wstring> users = {L"~zorvek-notes.tmp", L"~zorvek-12-x.tmp", L"zorvek-1-1.tmp"};
    const std::wstring live = L"~zorvek-" + std::to_wstring(GetCurrentProcessId()) + L"-77.tmp";
    for (const std::wstring& name : users) WriteBytes(folder_ / name, "the user's");
    WriteBytes(folder_ / live, "a live run's");
    for (const auto& c : cases) {
        const std::string what = Utf8(c.step);
        WriteBytes(file_, big);
        const std::string old = big;
        const std::string converted = bigOnce;
        {
            SeamedRun run(file_, L"D", c.step);
            EXPECT_EQ(run.ExitCode(), 9) << what;
        }
        const std::string now = ReadBytes(file_);
        EXPECT_TRUE(now == (&c.content == &kOnce ? converted : old)) << what << ": " << now.size() << " bytes";
        {
            SeamedRun next(file_, L"D", L"none");
            EXPECT_EQ(next.ExitCode(), 0) << what;
        }
        std::vector<std::wstring> expected = users;
        expected.push_back(live);
        expected.push_back(L"a.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_.Names(), expected) << what << ": leftovers";
    }
}

// A second run waits while the first holds the file and then converts what the first
// wrote, or, when the first holds on beyond its retry time, reports the file in use:
// never are both runs' work taken from the same old content.
TEST_F(Interrupted, SecondRunWaitsForTheFirstOrReportsTheFileInUse) {
    struct Case {
        const char* retryMs;
        int secondExit;
        const std::string& content;
    } cases[] = {
        {"6000", 0, kNone},
        {"300", base::kErrPermissionDenied, kOnce},
    };
    for (const auto& c : cases) {
        WriteBytes(file_, kTwice);
        const std::wstring event = L"Local\\ZorvekFirstRun" + std::to_wstring(GetCurrentProcessId());
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        SeamedRun first(file_, L"D", L"pause-held", 1500, event);
        ASSERT_EQ(WaitForSingleObject(held, 30000), WAIT_OBJECT_0);
        SetEnvironmentVariableW(L"ZORVEK_RETRY_MS", platform::Utf8ToWide(c.retryMs).c_str());
        SeamedRun second(file_, L"D", L"none");
        SetEnvironmentVariableW(L"ZORVEK_RETRY_MS", nullptr);
        EXPECT_EQ(second.ExitCode(), c.secondExit) << c.retryMs;
        EXPECT_EQ(first.ExitCode(), 0) << c.retryMs;
        EXPECT_EQ(ReadBytes(file_), c.content) << c.retryMs;
        EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
        CloseHandle(held);
    }
}

// Another program that appends a line while a run holds the file is kept out until the run
// ends, and its line is then in the file.
TEST_F(Interrupted, AppendDuringARunWaitsAndIsNotLost) {
    WriteBytes(file_, kTwice);
    const std::wstring event = L"Local\\ZorvekAppend" + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    SeamedRun run(file_, L"D", L"pause-held", 1500, event);
    ASSERT_EQ(WaitForSingleObject(held, 30000), WAIT_OBJECT_0);
    const auto append = [&] {
        HANDLE file = CreateFileW(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError();
        DWORD written = 0;
        WriteFile(file, "gamma\r\n", 7, &written, nullptr);
        CloseHandle(file);
        return DWORD{ERROR_SUCCESS};
    };
    EXPECT_EQ(append(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "another program wrote during the run";
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(append(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadBytes(file_), kOnce + "gamma\r\n");
    CloseHandle(held);
}

class Beside : public ::testing::Test {
   protected:
    run_test::RecordingSeams seams_;
    ScratchFolder folder_;
    const std::wstring file_ = folder_ / L"a.txt";
};

// A program that only reads the file and shares everything (an editor that keeps it open)
// does not stop the run: the new content goes over the file itself.
TEST_F(Beside, ReaderThatSharesEverythingDoesNotBlockTheRun) {
    WriteBytes(file_, kTwice);
    files::FileApi().RetryBudgetMs = 1000;
    HANDLE reader = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Convert(file_, conversion::ConversionMode::Remove), conversion::ConversionOutcome::Converted);
    EXPECT_EQ(ReadBytes(file_), kOnce);
    CloseHandle(reader);
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
}

// The seams below act in the moment between the run letting go of the file and its rename.
std::wstring seamTarget;

BOOL WINAPI FolderTakesTheName(LPCWSTR from, LPCWSTR to, DWORD flags) {
    DeleteFileW(seamTarget.c_str());
    CreateDirectoryW(seamTarget.c_str(), nullptr);
    return MoveFileExW(from, to, flags);
}

BOOL WINAPI WriterSlipsIn(LPCWSTR from, LPCWSTR to, DWORD flags) {
    HANDLE writer = CreateFileW(seamTarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    WriteFile(writer, "written by another program\r\n", 28, &written, nullptr);
    const BOOL moved = MoveFileExW(from, to, flags);
    CloseHandle(writer);
    return moved;
}

// A folder that takes the file's name during the replace: the new content is kept and
// named, never removed along with the old.
TEST_F(Beside, FolderThatTakesTheNameDuringTheReplaceKeepsTheNewContent) {
    WriteBytes(file_, kTwice);
    seamTarget = file_;
    files::FileApi().RetryBudgetMs = 300;
    files::FileApi().Move = FolderTakesTheName;
    const base::ErrorRecord record = ConvertFails(file_, conversion::ConversionMode::Remove);
    const std::wstring kept = file_ + L".zorvek-new";
    EXPECT_EQ(ReadBytes(kept), kOnce);
    EXPECT_NE(record.Description.find("「" + Utf8(kept) + "」に保存"), std::string::npos) << record.Description;
    EXPECT_TRUE(GetFileAttributesW(file_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(file_.c_str());
}

// A writer that takes the file in the moment the run lets go of it for the rename keeps what
// it wrote: the run sees the change and writes nothing.
TEST_F(Beside, WriterInTheMomentBeforeTheRenameKeepsItsContent) {
    WriteBytes(file_, kTwice);
    seamTarget = file_;
    files::FileApi().RetryBudgetMs = 300;
    files::FileApi().Move = WriterSlipsIn;
    const base::ErrorRecord record = ConvertFails(file_, conversion::ConversionMode::Remove);
    EXPECT_NE(record.Description.find("ほかのプログラムに書き換えられました"), std::string::npos) << record.Description;
    EXPECT_EQ(ReadBytes(file_).substr(0, 28), "written by another program\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
}

}  // namespace
