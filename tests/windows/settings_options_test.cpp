// Loading and saving the options: loading through the platform's wide profile functions,
// saving as a whole new file renamed over the old one. The folders are named outside the
// ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "app/Options_win.h"
#include "app/Startup_win.h"
#include "base/ErrorRecord.h"
#include "files/FileErrors.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/ErrorNumberOf.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

using namespace std::string_literals;

namespace {

struct Loaded {
    int16_t len;
    std::string start;
    std::string pitch;
    int32_t error;
    friend bool operator==(const Loaded&, const Loaded&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Loaded& l) {
        return out << "len " << l.len << ", start " << l.start << ", pitch " << l.pitch << ", error " << l.error;
    }
};

// The options the tests load into and save from.
settings::RunRequest options;

Loaded LoadFrom(const std::string& path) {
    options.digits = 77;
    options.first = options.step = base::FixedPoint::FromWhole(77);
    const int32_t error = ErrorNumberOf([&] { app::LoadOptionsFrom(path, options); });
    return {options.digits, base::FixedPointText(options.first, "."), base::FixedPointText(options.step, "."), error};
}

void SetOptions(int16_t len, int64_t startTenThousandths, int64_t pitchTenThousandths) {
    options.digits = len;
    options.first = {startTenThousandths};
    options.step = {pitchTenThousandths};
}

const Loaded kDefaults{5, "100", "100", 0};

}  // namespace

TEST(SaveOptions, NewFileHoldsTheSectionAndTheThreeKeysInOrder) {
    ScratchFolder folder;
    SetOptions(12, 150000, 250000);
    app::SaveOptionsTo(folder.File("Zorvek.ini"), options);
    EXPECT_EQ(ReadFileBytes(folder.File("Zorvek.ini")), "[setup]\r\nlen=12\r\nstart=15\r\npitch=25\r\n");
}

TEST(SaveOptions, ChangesTheThreeValuesInPlaceAndKeepsEverythingElse) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    WriteFileBytes(path, "[other]\r\nx=1\r\n[setup]\r\n; mine\r\nstart=1\r\nfoo=bar\r\nlen=2\r\n[last]\r\ny=2\r\n");
    SetOptions(7, 80000, 30000);
    app::SaveOptionsTo(path, options);
    EXPECT_EQ(ReadFileBytes(path),
              "[other]\r\nx=1\r\n[setup]\r\n; mine\r\nstart=8\r\nfoo=bar\r\nlen=7\r\npitch=3\r\n[last]\r\ny=2\r\n");
}

TEST(SaveOptions, ThenLoadGivesTheSameValues) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    struct Case {
        int16_t len;
        int64_t start;
        int64_t pitch;
        Loaded loaded;
    } cases[] = {
        {18, 1'000'000'000, 10000, {18, "100000", "1", 0}},
        {1, 120000, 10'000'000, {1, "12", "1000", 0}},
        {5, 1'000'000, 1'000'000, kDefaults},
    };
    for (const auto& c : cases) {
        SetOptions(c.len, c.start, c.pitch);
        app::SaveOptionsTo(path, options);
        EXPECT_EQ(LoadFrom(path), c.loaded);
    }
}

// A save that cannot be carried out is reported instead of being lost without a word.
TEST(SaveOptions, ReadOnlyFileStaysAsItWasAndTheFailureIsReported) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    const std::string bytes = "[setup]\r\nlen=3\r\n";
    WriteFileBytes(path, bytes);
    SetPathAttributes(path, FILE_ATTRIBUTE_READONLY);
    SetOptions(9, 10000, 10000);
    EXPECT_EQ(ErrorNumberOf([&] { app::SaveOptionsTo(path, options); }), base::kErrPermissionDenied);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

namespace {

// The file functions of the save, with one step made to fail as a full disk or a held file
// would; put back when the test ends.
class FailingSaveStep {
   public:
    FailingSaveStep() : saved_(files::FileApi()) {}
    ~FailingSaveStep() { files::FileApi() = saved_; }

   private:
    files::WholeFileApi saved_;
};

BOOL WINAPI DiskFullWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    // Half of it goes down, as on a disk that fills up halfway.
    ::WriteFile(file, data, size / 2, written, overlapped);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
BOOL WINAPI FailingFlush(HANDLE) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}
BOOL WINAPI RefusedRename(LPCWSTR, LPCWSTR, DWORD) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
}

}  // namespace

// A save that fails at any step leaves the old file byte for byte, leaves nothing beside it,
// and says why; the values in memory stay.
TEST(SaveOptions, AFailedStepLeavesTheOldFileByteForByteAndIsReported) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    const std::string bytes = "[other]\r\nx=1\r\n[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n";
    struct Case {
        const char* what;
        void (*fail)(files::WholeFileApi&);
        int32_t number;
        const char* words;
    } cases[] = {
        {"disk full", [](files::WholeFileApi& api) { api.Write = DiskFullWrite; }, base::kErrDiskFull, "空き容量"},
        {"flush fails", [](files::WholeFileApi& api) { api.Flush = FailingFlush; }, base::kErrDeviceIo, "入出力エラー"},
        {"rename refused", [](files::WholeFileApi& api) { api.Move = RefusedRename; }, base::kErrPermissionDenied,
         "使用中"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(path, bytes);
        SetOptions(9, 10000, 10000);
        base::ErrorRecord failure;
        {
            FailingSaveStep restore;
            c.fail(files::FileApi());
            try {
                app::SaveOptionsTo(path, options);
                ADD_FAILURE() << c.what << ": the save went through";
            } catch (const base::RaisedError& error) {
                failure = error.Record();
            }
        }
        EXPECT_EQ(failure.Number, c.number) << c.what;
        for (const char* word : {"オプションを保存できませんでした", c.words, "変更されていません"}) {
            EXPECT_NE(failure.Description.find(word), std::string::npos) << c.what << ": " << failure.Description;
        }
        EXPECT_EQ(ReadFileBytes(path), bytes) << c.what;
        EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"Zorvek.ini"}) << c.what;
    }
}

// A save killed before its rename leaves a hidden new file beside Zorvek.ini; the next save
// removes it, its process being gone.
TEST(SaveOptions, RemovesWhatAKilledSaveLeftBesideTheFile) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    WriteFileBytes(path, "[setup]\r\nlen=3\r\n");
    // Process numbers are multiples of 4: no process has this one.
    const std::string left = path + ".~4001.tmp";
    WriteFileBytes(left, "[setup]\r\nlen=");
    SetPathAttributes(left, FILE_ATTRIBUTE_HIDDEN);
    SetOptions(7, 80000, 30000);
    app::SaveOptionsTo(path, options);
    EXPECT_FALSE(PathExists(left));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"Zorvek.ini"});
    EXPECT_EQ(ReadFileBytes(path), "[setup]\r\nlen=7\r\nstart=8\r\npitch=3\r\n");
    EXPECT_EQ(GetFileAttributesW(platform::Utf8ToWide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the new file is shown";
}

// The file keeps its encoding and its marks: a file in UTF-16 stays UTF-16, a hidden one hidden.
TEST(SaveOptions, KeepsTheFilesEncodingAndMarks) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    WriteFileBytes(path, "\xFF\xFE[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0003\0\r\0\n\0"s);
    SetPathAttributes(path, FILE_ATTRIBUTE_HIDDEN);
    SetOptions(7, 80000, 30000);
    app::SaveOptionsTo(path, options);
    EXPECT_EQ(ReadFileBytes(path),
              "\xFF\xFE[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0007\0\r\0\n\0"
              "s\0t\0a\0r\0t\0=\0008\0\r\0\n\0p\0i\0t\0c\0h\0=\0003\0\r\0\n\0"s);
    EXPECT_NE(GetFileAttributesW(platform::Utf8ToWide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(LoadFrom(path), (Loaded{7, "8", "3", 0}));
}

TEST(LoadOptions, TakesTheAcceptableValuesOfTheFile) {
    ScratchFolder folder;
    struct Case {
        const char* content;
        Loaded loaded;
    } cases[] = {
        {"[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n", {3, "7", "2", 0}},
        {"[setup]\r\npitch=2.00005\r\nlen=3.5\r\nstart= 1,000 \r\n", {4, "1000", "100", 0}},
        // Whole numbers only: a fraction or a value below 1 leaves the default.
        {"[setup]\r\nstart=1\r\npitch=0.5\r\n", {5, "1", "100", 0}},
        {"[setup]\r\nstart=1\r\npitch=0.00001\r\n", {5, "1", "100", 0}},
        {"[setup]\r\nstart=1\r\npitch=1.5\r\n", {5, "1", "100", 0}},
        {"[setup]\r\nlen=0.4\r\nstart=100000.0001\r\npitch=abc\r\n", {0, "100", "100", 0}},
        {"[setup]\r\nlen=\r\nstart=-5\r\npitch=100000\r\n", {5, "100", "100000", 0}},
        {"[other]\r\nlen=3\r\n", kDefaults},
        // Too large for the exact decimal: the loading stops there.
        {"[setup]\r\nlen=3\r\nstart=1e30\r\npitch=7\r\n", {3, "100", "100", base::kErrOverflow}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A file of its own for each case: the platform may cache a file it has read.
        const std::string path = folder.File("case" + std::to_string(n++) + ".ini");
        WriteFileBytes(path, c.content);
        EXPECT_EQ(LoadFrom(path), c.loaded) << c.content;
    }
    EXPECT_EQ(LoadFrom(folder.File("missing.ini")), kDefaults);
}

// Whatever the file holds, loading ends normally or with its one failure, keeps the defaults
// for what it could not read, and writes nothing.
TEST(LoadOptions, SurvivesABadSettingsFileAndWritesNothing) {
    ScratchFolder folder;
    std::string garbage;
    uint32_t seed = 12345;
    for (int i = 0; i < 65536; ++i) {
        seed = seed * 1103515245 + 12345;
        garbage += static_cast<char>(seed >> 24);
    }
    const std::string longLine(100000, 'x');
    struct Case {
        const char* name;
        std::string content;
        Loaded loaded;
    } cases[] = {
        {"garbage", garbage, kDefaults},
        {"utf-8 BOM", "\xEF\xBB\xBF\r\n[setup]\r\nlen=7\r\n", {7, "100", "100", 0}},
        {"utf-16 BOM", "\xFF\xFE[\0s\0e\0t\0u\0p\0]\0\r\0\n\0l\0e\0n\0=\0007\0\r\0\n\0"s, {7, "100", "100", 0}},
        {"long lines",
         "[setup]\r\n;" + longLine + "\r\nlen=7\r\n" + longLine + "=1\r\nstart=8\r\npitch=9\r\n",
         {7, "8", "9", 0}},
        {"long value",
         "[setup]\r\nlen=" + std::string(100000, '1') + "\r\nstart=8\r\n",
         {5, "100", "100", base::kErrOverflow}},
        {"no line break", "[setup]" + longLine, kDefaults},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File(std::string(c.name) + ".ini");
        WriteFileBytes(path, c.content);
        const FILETIME written = LastWriteTime(path);
        Sleep(20);
        EXPECT_EQ(LoadFrom(path), c.loaded) << c.name;
        EXPECT_EQ(ReadFileBytes(path), c.content) << c.name;
        const FILETIME after = LastWriteTime(path);
        EXPECT_EQ(CompareFileTime(&written, &after), 0) << c.name;
    }
}

TEST(LoadOptions, SettingsFileThatIsAFolderGivesTheDefaults) {
    ScratchFolder folder;
    const std::string path = folder.File("Zorvek.ini");
    ASSERT_TRUE(CreateDirectoryW(platform::Utf8ToWide(path).c_str(), nullptr));
    WriteFileBytes(path + "\\inside.txt", "[setup]\r\nlen=7\r\n");
    EXPECT_EQ(LoadFrom(path), kDefaults);
    EXPECT_EQ(ErrorNumberOf([&] { app::SaveOptionsTo(path, options); }), base::kErrPermissionDenied);
    EXPECT_EQ(ReadFileBytes(path + "\\inside.txt"), "[setup]\r\nlen=7\r\n");
}

// The options file beside the executable, for real: a copy of this program runs from the
// folder under test and calls LoadOptions (and SaveOptions when asked) in the disabled test
// below, which records what it loaded beside itself.
namespace {

constexpr const char* kChildAction = "ZORVEK_SETTINGS_CHILD";
constexpr const char* kChildName = "zorvek-settings-child.exe";
constexpr const char* kChildRecord = "zorvek-settings-loaded.txt";

std::string FolderFile(const std::string& folder, const char* name) {
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Runs the copy in folder with the given action; returns what it loaded.
std::string RunChildIn(const std::string& folder, const char* action) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const std::wstring child = platform::Utf8ToWide(FolderFile(folder, kChildName));
    EXPECT_TRUE(CopyFileW(self, child.c_str(), FALSE));
    SetEnvironmentVariableA(kChildAction, action);
    std::wstring commandLine =
        L"\"" + child + L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_ChildRun.LoadsAndSaves";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        platform::Utf8ToWide(folder).c_str(), &startup, &process);
    SetEnvironmentVariableA(kChildAction, nullptr);
    EXPECT_TRUE(started);
    if (!started) return {};
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string record = ReadFileBytes(FolderFile(folder, kChildRecord));
    DeleteFileW(platform::Utf8ToWide(FolderFile(folder, kChildRecord)).c_str());
    DeleteFileW(child.c_str());
    return record;
}

}  // namespace

TEST(DISABLED_ChildRun, LoadsAndSaves) {
    const char* action = std::getenv(kChildAction);
    ASSERT_NE(action, nullptr);
    static std::string notice;
    app::Seams().ShowWarning = [](const std::string& text) { notice += text; };
    const Loaded loaded = [] {
        options.digits = 77;
        const int32_t error = ErrorNumberOf([] { app::LoadOptions(options); });
        return Loaded{options.digits, base::FixedPointText(options.first, "."), base::FixedPointText(options.step, "."),
                      error};
    }();
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring folder = self;
    folder.erase(folder.find_last_of(L'\\'));
    std::ostringstream record;
    record << loaded;
    if (!notice.empty()) record << " | " << notice;
    WriteFileBytes(platform::WideToUtf8(folder) + "\\" + kChildRecord, record.str());
    if (std::string(action) == "save") {
        SetOptions(12, 150000, 250000);
        app::SaveOptions(options);
    }
}

TEST(OptionsBesideExecutable, LoadOptionsAndSaveOptionsUseZorvekIniInTheExecutablesFolder) {
    ScratchFolder folder;
    EXPECT_EQ(RunChildIn(folder.Utf8Path(), "load"), "len 5, start 100, pitch 100, error 0");
    EXPECT_FALSE(PathExists(folder.File("Zorvek.ini")));

    WriteFileBytes(folder.File("Zorvek.ini"), "[setup]\r\nlen=3\r\nstart=7\r\npitch=2\r\n");
    EXPECT_EQ(RunChildIn(folder.Utf8Path(), "save"), "len 3, start 7, pitch 2, error 0");
    EXPECT_EQ(ReadFileBytes(folder.File("Zorvek.ini")), "[setup]\r\nlen=12\r\nstart=15\r\npitch=25\r\n");
}

// A settings file that another program holds against reading is not taken for a missing
// one: the user is told, and the defaults apply.
TEST(OptionsBesideExecutable, ASettingsFileThatCannotBeReadIsSaid) {
    ScratchFolder folder;
    WriteFileBytes(folder.File("Zorvek.ini"), "[setup]\r\nlen=3\r\n");
    const HANDLE holder = CreateFileW(platform::Utf8ToWide(folder.File("Zorvek.ini")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string record = RunChildIn(folder.Utf8Path(), "load");
    CloseHandle(holder);
    EXPECT_TRUE(record.starts_with("len 5, start 100, pitch 100, error 0 | 設定ファイル「" + folder.File("Zorvek.ini") +
                                   "」を読み込めませんでした。"))
        << record;
    EXPECT_NE(record.find("既定の設定"), std::string::npos) << record;
}

// At a drive root the path holds two backslashes in a row: C:\\Zorvek.ini.
TEST(OptionsBesideExecutable, AtTheRootOfADrive) {
    const std::string root = "C:\\";
    const std::string ini = root + "Zorvek.ini";
    const bool hadIni = PathExists(ini);
    const std::string kept = ReadFileBytes(ini);
    WriteFileBytes(ini, "[setup]\r\nlen=4\r\n");
    EXPECT_EQ(RunChildIn(root, "save"), "len 4, start 100, pitch 100, error 0");
    EXPECT_EQ(ReadFileBytes(ini), "[setup]\r\nlen=12\r\nstart=15\r\npitch=25\r\n");
    if (hadIni) {
        WriteFileBytes(ini, kept);
    } else {
        DeleteFileW(platform::Utf8ToWide(ini).c_str());
    }
}
