// Taking a run back: what each run replaced is kept, and -U puts it back only onto the file
// that run left.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "conversion/ConversionSettings.h"
#include "files/HistoryEntry.h"
#include "files/RecoveryFolder_win.h"
#include "files/RunHistory_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "support/ChildProcess.h"
#include "support/Environment.h"
#include "support/FileBytes.h"
#include "support/RecordingSeams.h"
#include "support/ScratchFolder.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunHistory : public ::testing::Test {
   protected:
    void TearDown() override {
        files::HistoryLimit() = {};
        files::FileApi() = {};
    }

    static void Run(const std::wstring& file, conversion::ConversionMode mode) {
        const conversion::ConversionSettings settings{
            mode, 5, base::FixedPoint::FromWhole(100), base::FixedPoint::FromWhole(100), {}, {}};
        files::ConvertFile(Utf8(file), settings, true);
    }
    // Empty where the file was given back; else why not.
    static std::string Undo(const std::wstring& file) { return files::UndoLastRun(Utf8(file)); }
    // -U as the program runs it from the command line, what an interrupted run left mended
    // first: what its boxes say, each after its kind ("Notice ", "Warning "), empty where it
    // said nothing.
    static std::string UndoAsTheProgram(const std::wstring& file) {
        const run_test::RecordingSeams seams;
        settings::RunRequest request;
        request.path = Utf8(file);
        request.mode = settings::RunMode::Undo;
        app::RunConversion(request, app::RunFrom::CommandLine);
        std::string said;
        for (const std::string& effect : run_test::effects) {
            if (effect.starts_with("Notice ") || effect.starts_with("Warning ")) said += effect;
        }
        return said;
    }

    ScratchFolder appData_{L"appdata"};
    ScopedEnvironment localAppData_{L"LOCALAPPDATA", appData_.Path()};
    ScratchFolder folder_;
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
        Run(file, conversion::ConversionMode::Add);
        ASSERT_NE(ReadBytes(file), c.bytes);
        EXPECT_EQ(Undo(file), "");
        EXPECT_EQ(ReadBytes(file), c.bytes);
        if (c.linked) {
            EXPECT_EQ(IdentityOf(link), IdentityOf(file));
            EXPECT_EQ(ReadBytes(link), c.bytes);
        }
    }
}

// A run that died between keeping a hard link to the file and its rename left the link: the
// next run removes it before it looks at the file, and so replaces the file by a rename as
// usual (a new identity) instead of writing over it as over a file with a second name.
TEST_F(RunHistory, ALinkLeftByARunThatDiedIsGoneBeforeTheNextRun) {
    const std::wstring file = folder_ / L"left.txt";
    ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
    const std::wstring history = files::HistoryFolder();
    ASSERT_TRUE(files::MakeFolder(history));
    // The name a run gives what it keeps until its entry: this process, but started long
    // before it, so that the run it names is over.
    const std::wstring left = history + files::HistoryEntryName<wchar_t>({1, GetCurrentProcessId(), 1}) + L".kept";
    ASSERT_TRUE(CreateHardLinkW(left.c_str(), file.c_str(), nullptr)) << GetLastError();
    const FileIdentity before = IdentityOf(file);
    Run(file, conversion::ConversionMode::Add);
    EXPECT_EQ(ReadBytes(file), "00100 birds\r\n");
    EXPECT_EQ(GetFileAttributesW(left.c_str()), INVALID_FILE_ATTRIBUTES) << "the left link is still there";
    EXPECT_NE(IdentityOf(file), before) << "the run wrote over the file as over a linked one";
    EXPECT_EQ(Undo(file), "");
    EXPECT_EQ(ReadBytes(file), "3 birds\r\n");
}

TEST_F(RunHistory, EachUndoStepsOneRunFurtherBack) {
    const std::wstring file = folder_ / L"walk.txt";
    const std::string original = "3 birds\r\n2024 was\r\n";
    ASSERT_TRUE(WriteBytes(file, original));
    Run(file, conversion::ConversionMode::Add);
    const std::string numbered = ReadBytes(file);
    Run(file, conversion::ConversionMode::Remove);
    ASSERT_EQ(ReadBytes(file), "birds\r\nwas\r\n");
    EXPECT_EQ(Undo(file), "");
    EXPECT_EQ(ReadBytes(file), numbered);
    EXPECT_EQ(Undo(file), "");
    EXPECT_EQ(ReadBytes(file), original);
    const std::string none = Undo(file);
    EXPECT_TRUE(Contains(none, "元に戻せる実行の記録がありません")) << none;
    EXPECT_EQ(ReadBytes(file), original);
}

// Beside each entry, a note with the file's path as the user gave it, for whoever looks into
// the history folder; it goes with its entry.
TEST_F(RunHistory, EachEntryNotesItsFilesPathAsGiven) {
    ASSERT_TRUE(CreateDirectoryW((folder_ / L"sub").c_str(), nullptr));
    const std::wstring given = folder_ / L"sub\\..\\名前.txt";
    ASSERT_TRUE(WriteBytes(given, "3 birds\r\n"));
    Run(given, conversion::ConversionMode::Add);
    const std::vector<std::wstring> names = NamesIn(files::HistoryFolder());
    ASSERT_EQ(names.size(), 2u);
    const std::wstring entry = names[0].substr(0, names[0].find(L'.'));
    EXPECT_EQ(names[0], entry + L".kept");
    EXPECT_EQ(names[1], entry + L".txt");
    EXPECT_EQ(ReadBytes(files::HistoryFolder() + names[1]), "\xEF\xBB\xBF" + Utf8(given) + "\r\n");
    EXPECT_EQ(Undo(folder_ / L"名前.txt"), "");
    EXPECT_EQ(NamesIn(files::HistoryFolder()), std::vector<std::wstring>{});
}

// The user's newer text is never replaced: the box names where the old content is.
TEST_F(RunHistory, UndoAfterAnEditChangesNothingAndNamesTheKeptContent) {
    for (const bool replacedByRename : {false, true}) {
        SCOPED_TRACE(replacedByRename ? "saved by rename" : "written over");
        const std::wstring file = folder_ / L"edited.txt";
        ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
        Run(file, conversion::ConversionMode::Add);
        const std::string edited = ReadBytes(file) + "my new line\r\n";
        if (replacedByRename) {
            const std::wstring saved = folder_ / L"saved.tmp";
            ASSERT_TRUE(WriteBytes(saved, edited));
            ASSERT_TRUE(MoveFileExW(saved.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
        } else {
            ASSERT_TRUE(WriteBytes(file, edited));
        }
        const std::string notice = Undo(file);
        EXPECT_EQ(ReadBytes(file), edited);
        const size_t folder = notice.find("フォルダー: " + Utf8(appData_.Path()));
        const size_t name = notice.find("\nファイル名: ");
        ASSERT_TRUE(folder != std::string::npos && name != std::string::npos && folder < name) << notice;
        const std::string kept = notice.substr(folder, name - folder).substr(std::string("フォルダー: ").size()) +
                                 notice.substr(name + std::string("\nファイル名: ").size());
        EXPECT_EQ(ReadBytes(Wide(kept)), "3 birds\r\n");
    }
}

// Never run, or run and the history emptied as the read-me says (the folder deleted).
TEST_F(RunHistory, UndoWithoutHistorySaysSo) {
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "history emptied" : "never run");
        const std::wstring file = folder_ / L"never run.txt";
        ASSERT_TRUE(WriteBytes(file, "text\r\n"));
        if (emptied) {
            Run(file, conversion::ConversionMode::Add);
            RemoveTree(files::HistoryFolder());
        }
        const std::string before = ReadBytes(file);
        const std::string notice = Undo(file);
        EXPECT_TRUE(Contains(notice, "never run.txt")) << notice;
        EXPECT_TRUE(Contains(notice, "元に戻せる実行の記録がありません")) << notice;
        EXPECT_EQ(ReadBytes(file), before);
    }
}

// The entries in the history folder, each with its note.
size_t KeptFiles() {
    size_t kept = 0, notes = 0;
    for (const std::wstring& name : NamesIn(files::HistoryFolder())) {
        kept += name.ends_with(L".kept");
        notes += name.ends_with(L".txt");
    }
    EXPECT_EQ(notes, kept);
    return kept;
}

// Each file keeps its ten newest runs: twelve runs, and the first two are gone.
TEST_F(RunHistory, EachFileKeepsItsTenNewestRuns) {
    const std::wstring file = folder_ / L"many.txt";
    ASSERT_TRUE(WriteBytes(file, "1 one\r\n"));
    for (int run = 0; run < 12; ++run)
        Run(file, run % 2 == 0 ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove);
    ASSERT_EQ(ReadBytes(file), "one\r\n");
    EXPECT_EQ(KeptFiles(), 10u);
    for (int back = 0; back < 10; ++back) ASSERT_EQ(Undo(file), "") << back;
    // Where the second run left it: the first two runs cannot be taken back.
    EXPECT_EQ(ReadBytes(file), "one\r\n");
    EXPECT_TRUE(Contains(Undo(file), "元に戻せる実行の記録がありません"));
}

// Beyond the total, the oldest runs go, whichever file they were on; a file larger than the
// whole total is converted without an entry, and takes nobody else's.
TEST_F(RunHistory, TheOldestRunsGoBeyondTheTotalAndAFileLargerThanItKeepsNone) {
    const std::string line = std::string(98, 'x') + "\r\n";  // 100 bytes kept a run
    files::HistoryLimit().totalBytes = 250;
    const std::wstring files[] = {folder_ / L"a.txt", folder_ / L"b.txt", folder_ / L"c.txt", folder_ / L"d.txt"};
    for (const std::wstring& file : files) {
        ASSERT_TRUE(WriteBytes(file, line));
        Run(file, conversion::ConversionMode::Add);
    }
    EXPECT_EQ(KeptFiles(), 2u);
    const std::wstring large = folder_ / L"large.txt";
    ASSERT_TRUE(WriteBytes(large, line + line + line));
    Run(large, conversion::ConversionMode::Add);
    EXPECT_EQ(KeptFiles(), 2u);
    EXPECT_TRUE(Contains(Undo(large), "元に戻せる実行の記録がありません"));
    EXPECT_TRUE(Contains(Undo(files[0]), "元に戻せる実行の記録がありません"));
    EXPECT_TRUE(Contains(Undo(files[1]), "元に戻せる実行の記録がありません"));
    for (const std::wstring& file : {files[2], files[3]}) {
        EXPECT_EQ(Undo(file), "");
        EXPECT_EQ(ReadBytes(file), line);
    }
}

// A -U killed at its rename, just before or just after it, or, on a file with a second name,
// halfway through its write over the file, as is a run that adds numbers (this test program
// started again, running only the disabled test below). The file is the one the runs left or the given-back one, never
// anything between, and each -U after it ends as a completed run: a write over the file is
// mended by the next -U, which says so and goes no further; a -U that died after its rename
// did its work, and the next one steps further back.
BOOL WINAPI DyingMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (Environment(L"ZORVEK_DIE_AT") == L"after") MoveFileExW(from, to, flags);
    TerminateProcess(GetCurrentProcess(), 3);
    return FALSE;
}

FileIdentity dyingTarget;

BOOL WINAPI DyingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info) &&
        FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow} == dyingTarget) {
        WriteFile(file, data, size / 2, written, at);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return WriteFile(file, data, size, written, at);
}

// "converting": a run that adds numbers, rather than a -U, dies halfway through its write.
TEST(DISABLED_UndoChild, DiesAtTheRename) {
    const std::wstring file = Environment(L"ZORVEK_UNDO_FILE");
    const std::wstring dieAt = Environment(L"ZORVEK_DIE_AT");
    if (dieAt == L"writing" || dieAt == L"converting") {
        dyingTarget = IdentityOf(file);
        files::FileApi().Write = DyingWrite;
    } else {
        files::FileApi().Move = DyingMove;
    }
    if (dieAt == L"converting") {
        const conversion::ConversionSettings add{conversion::ConversionMode::Add,  5,  base::FixedPoint::FromWhole(100),
                                                 base::FixedPoint::FromWhole(100), {}, {}};
        files::ConvertFile(Utf8(file), add, true);
    } else {
        files::UndoLastRun(Utf8(file));
    }
}

long UndoInChildThatDies(const std::wstring& file, const wchar_t* when) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const ScopedEnvironment undoFile{L"ZORVEK_UNDO_FILE", file};
    const ScopedEnvironment dieAt{L"ZORVEK_DIE_AT", when};
    return RunProgram(self, L"--gtest_also_run_disabled_tests --gtest_filter=DISABLED_UndoChild.DiesAtTheRename");
}

TEST_F(RunHistory, AKilledUndoLeavesTheFileAsTheRunLeftItOrGivenBack) {
    struct Step {
        const char* notice;  // a part of what -U says, or "" where it says nothing
        const char* file;    // the file after it
    };
    struct Case {
        const wchar_t* dieAt;
        bool linked;
        const char* leftByTheKilledUndo;  // none where it is half written over
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {L"before", false, "birds\r\n", {{"", "00100 birds\r\n"}, {"", "3 birds\r\n"}}},
        // The killed -U did its work: the next one only says so by changing nothing.
        {L"after", false, "00100 birds\r\n", {{"", "00100 birds\r\n"}, {"", "3 birds\r\n"}}},
        {L"writing",
         true,
         nullptr,
         {{"処理前の内容に戻しました", "birds\r\n"}, {"", "00100 birds\r\n"}, {"", "3 birds\r\n"}}},
        // The mend alone takes the killed run back: the -U goes no further, or it would take
        // back a run the user never asked to.
        {L"converting",
         true,
         nullptr,
         {{"処理前の内容に戻しました", "birds\r\n"}, {"", "00100 birds\r\n"}, {"", "3 birds\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.dieAt));
        const std::wstring file = folder_ / (std::wstring(c.dieAt) + L".txt");
        const std::wstring link = file + L".link";
        ASSERT_TRUE(WriteBytes(file, "3 birds\r\n"));
        if (c.linked) {
            ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
        }
        Run(file, conversion::ConversionMode::Add);
        Run(file, conversion::ConversionMode::Remove);
        ASSERT_EQ(UndoInChildThatDies(file, c.dieAt), 3);
        if (c.leftByTheKilledUndo != nullptr) {
            EXPECT_EQ(ReadBytes(file), c.leftByTheKilledUndo);
        }
        for (const Step& step : c.steps) {
            const std::string notice = UndoAsTheProgram(file);
            EXPECT_TRUE(*step.notice ? Contains(notice, step.notice) : notice.empty()) << notice;
            EXPECT_EQ(ReadBytes(file), step.file);
            // The file is as the user asked: the run ended well, and the editor reloads it.
            EXPECT_EQ(app::ProcessExitCode(), app::ExitCode::Converted) << notice;
        }
        // What could not be done comes with the warning icon.
        EXPECT_TRUE(UndoAsTheProgram(file).starts_with("Warning 「"));
        EXPECT_EQ(app::ProcessExitCode(), app::ExitCode::NotConverted);
        if (c.linked) {
            EXPECT_EQ(IdentityOf(link), IdentityOf(file));
            EXPECT_EQ(ReadBytes(link), "3 birds\r\n");
        }
        // Nothing of the killed -U is left beside the file once a run has been there again.
        Run(file, conversion::ConversionMode::Add);
        for (const std::wstring& name : NamesIn(folder_.Path())) EXPECT_FALSE(name.starts_with(L"~")) << Utf8(name);
    }
}

// The real program from the command line: -S, then -u gives the file back; with
// history=0 in its options file a run keeps nothing.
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
    EXPECT_EQ(NamesIn(files::HistoryFolder()), std::vector<std::wstring>{});
}

}  // namespace
