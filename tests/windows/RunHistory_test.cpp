// Taking a run back: what each run replaced is kept, and -U puts it back only onto the file
// that run left.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "conversion/ConversionSettings.h"
#include "files/RunHistory_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[32768] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return std::wstring(value, length);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunHistory : public ::testing::Test {
   protected:
    void SetUp() override {
        savedAppData_ = Environment(L"LOCALAPPDATA");
        SetEnvironmentVariableW(L"LOCALAPPDATA", appData_.Path().c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"LOCALAPPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
    }

    static void Run(const std::wstring& file, std::string_view mode) {
        const mainProc::ConversionSettings settings{mode, 5, FixedPoint::FromWhole(100), FixedPoint::FromWhole(100),
                                                    {},   {}};
        mainProc::ConvertFile(Utf8(file), settings);
    }
    static mainProc::UndoOutcome Undo(const std::wstring& file) { return mainProc::UndoLastRun(Utf8(file)); }

    ScratchFolder appData_{L"appdata"};
    ScratchFolder folder_;
    std::wstring savedAppData_;
};

// Every byte comes back, whatever the file's encoding and line breaks, and a file with a
// second name keeps it.
TEST_F(RunHistory, AddingNumbersThenUndoGivesBackEveryByte) {
    struct Case {
        const char* what;
        std::string bytes;
        bool linked;
    };
    const Case cases[] = {
        {"Shift-JIS with invalid bytes", std::string("3 \x89\x48\r\n\x81\r\n2024 \x94\x4e\xff\x80\r\nlast", 24), false},
        {"UTF-16 LE",
         std::string("\xff\xfe"
                     "3\0 \0\r\0\n\0x\0",
                     12),
         false},
        {"UTF-16 BE",
         std::string("\xfe\xff\0"
                     "3\0 \0\r\0\n\0x",
                     12),
         false},
        {"LF", "1 one\n2 two\n", false},
        {"CR", "1 one\r2 two\r", false},
        {"UTF-8 BOM",
         "\xef\xbb\xbf"
         "3 \xe7\xbe\xbd\r\n",
         false},
        {"hard-linked", "3 birds\r\n2024 was\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring file = folder_ / Wide(c.what) + L".txt";
        const std::wstring link = file + L".link";
        ASSERT_TRUE(WriteBytes(file, c.bytes));
        if (c.linked) {
            ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
        }
        Run(file, "S");
        ASSERT_NE(ReadBytes(file), c.bytes);
        const mainProc::UndoOutcome outcome = Undo(file);
        EXPECT_TRUE(outcome.restored) << outcome.notice;
        EXPECT_EQ(ReadBytes(file), c.bytes);
        if (c.linked) {
            EXPECT_EQ(IdentityOf(link), IdentityOf(file));
            EXPECT_EQ(ReadBytes(link), c.bytes);
        }
    }
}

TEST_F(RunHistory, EachUndoStepsOneRunFurtherBack) {
    const std::wstring file = folder_ / L"walk.txt";
    const std::string original = "3 birds\r\n2024 was\r\n";
    ASSERT_TRUE(WriteBytes(file, original));
    Run(file, "S");
    const std::string numbered = ReadBytes(file);
    Run(file, "D");
    ASSERT_EQ(ReadBytes(file), "birds\r\nwas\r\n");
    EXPECT_TRUE(Undo(file).restored);
    EXPECT_EQ(ReadBytes(file), numbered);
    EXPECT_TRUE(Undo(file).restored);
    EXPECT_EQ(ReadBytes(file), original);
    const mainProc::UndoOutcome none = Undo(file);
    EXPECT_FALSE(none.restored);
    EXPECT_TRUE(Contains(none.notice, "元に戻せる実行の記録がありません")) << none.notice;
    EXPECT_EQ(ReadBytes(file), original);
}

// The user's newer text is never replaced: the box names where the old content is.
TEST_F(RunHistory, UndoAfterAnEditChangesNothingAndNamesTheKeptContent) {
    for (const bool replacedByRename : {false, true}) {
        SCOPED_TRACE(replacedByRename ? "saved by rename" : "written over");
        const std::wstring file = folder_ / L"edited.txt";
        ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
        Run(file, "S");
        const std::string edited = ReadBytes(file) + "my new line\r\n";
        if (replacedByRename) {
            const std::wstring saved = folder_ / L"saved.tmp";
            ASSERT_TRUE(WriteBytes(saved, edited));
            ASSERT_TRUE(MoveFileExW(saved.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
        } else {
            ASSERT_TRUE(WriteBytes(file, edited));
        }
        const mainProc::UndoOutcome outcome = Undo(file);
        EXPECT_FALSE(outcome.restored);
        EXPECT_EQ(ReadBytes(file), edited);
        const size_t at = outcome.notice.find(Utf8(appData_.Path()));
        ASSERT_NE(at, std::string::npos) << outcome.notice;
        EXPECT_EQ(ReadBytes(Wide(outcome.notice.substr(at))), "3 birds\r\n");
    }
}

// Never run, or run and the history emptied as the read-me says (the folder deleted).
TEST_F(RunHistory, UndoWithoutHistorySaysSo) {
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "history emptied" : "never run");
        const std::wstring file = folder_ / L"never run.txt";
        ASSERT_TRUE(WriteBytes(file, "text\r\n"));
        if (emptied) {
            Run(file, "S");
            RemoveTree(mainProc::HistoryFolder());
        }
        const std::string before = ReadBytes(file);
        const mainProc::UndoOutcome outcome = Undo(file);
        EXPECT_FALSE(outcome.restored);
        EXPECT_TRUE(Contains(outcome.notice, "never run.txt")) << outcome.notice;
        EXPECT_TRUE(Contains(outcome.notice, "元に戻せる実行の記録がありません")) << outcome.notice;
        EXPECT_EQ(ReadBytes(file), before);
    }
}

// A kept file that is gone (removed by hand) is said, and the file stays as it is.
TEST_F(RunHistory, UndoWhoseKeptContentIsGoneChangesNothing) {
    const std::wstring file = folder_ / L"kept gone.txt";
    ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
    Run(file, "S");
    for (const std::wstring& name : NamesIn(mainProc::HistoryFolder())) {
        if (name.ends_with(L".kept")) ASSERT_TRUE(DeleteFileW((mainProc::HistoryFolder() + name).c_str()));
    }
    const mainProc::UndoOutcome outcome = Undo(file);
    EXPECT_FALSE(outcome.restored);
    EXPECT_TRUE(Contains(outcome.notice, "見つからない")) << outcome.notice;
    EXPECT_EQ(ReadBytes(file), "00100 birds\r\n");
}

// The real program from the command line: -S, then -u gives the file back; with
// history=0 in its options file a run keeps nothing.
long RunProgram(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << Utf8(commandLine) << ": " << GetLastError();
        return -1;
    }
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        exitCode = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

TEST_F(RunHistory, TheProgramTakesARunBackAndKeepsNothingWhenTurnedOff) {
    const std::wstring built = Environment(L"ZORVEK_EXE");
    ASSERT_FALSE(built.empty()) << "ZORVEK_EXE is not set";
    const std::wstring program = folder_ / L"Zorvek.exe";
    ASSERT_TRUE(CopyFileW(built.c_str(), program.c_str(), FALSE)) << GetLastError();
    const std::wstring file = folder_ / L"memo.txt";
    ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
    EXPECT_EQ(RunProgram(program, L"\"" + file + L"\" -S"), 0);
    EXPECT_EQ(ReadBytes(file), "00100 birds\r\n");
    EXPECT_EQ(RunProgram(program, L"\"" + file + L"\" -u"), 0);
    EXPECT_EQ(ReadBytes(file), "3 birds\r\n");

    ASSERT_TRUE(WriteBytes(folder_ / L"Zorvek.ini", "[setup]\r\nhistory=0\r\n"));
    EXPECT_EQ(RunProgram(program, L"\"" + file + L"\" -S"), 0);
    EXPECT_EQ(ReadBytes(file), "00100 birds\r\n");
    EXPECT_EQ(NamesIn(mainProc::HistoryFolder()), std::vector<std::wstring>{});
}

}  // namespace
