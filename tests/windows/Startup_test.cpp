// Start-up and a run on real files: the usability test against real attributes, and where
// the window, the boxes, the key and the end of the process come, seen through the seams.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionSettings.h"
#include "files/FileErrors.h"
#include "files/TargetCheck_win.h"
#include "files/WholeFile_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/FileBytes.h"
#include "support/PausedClock.h"
#include "support/RecordingSeams.h"
#include "support/ScratchFolder.h"
#include "ui/MainDialog_win.h"

namespace {

using run_test::commandLine;
using run_test::effects;

class RunTest : public ::testing::Test {
   protected:
    void TearDown() override { ui::CloseMainWindow(); }

    run_test::RecordingSeams seams_;
    ScratchFolder folder_;
    const std::wstring file_ = folder_ / L"a.txt";
    settings::RunRequest request_;
};

const std::vector<std::string> kCompleted = {"PressKey 116", "EndProcess"};
const std::vector<std::string> kWindowOnly = {"ShowWindow"};
const std::vector<std::string> kWindowWithReason = {"ShowWindow", "Reason path"};
const std::vector<std::string> kDigitCount = {"DigitCountMessage", "ShowWindow", "Reason digits"};

using Usability = RunTest;

TEST_F(Usability, OnlyAnOrdinaryWritableFileIsUsable) {
    CreateDirectoryW((folder_ / L"sub").c_str(), nullptr);
    WriteBytes(folder_ / L"sub\\inner.txt", "x");
    struct Case {
        const wchar_t* name;
        DWORD attributes;  // 0: do not create
        files::TargetProblem problem;
    } cases[] = {
        {L"plain.txt", FILE_ATTRIBUTE_NORMAL, files::TargetProblem::None},
        {L"archived.txt", FILE_ATTRIBUTE_ARCHIVE, files::TargetProblem::None},
        {L"readonly.txt", FILE_ATTRIBUTE_READONLY, files::TargetProblem::ReadOnly},
        {L"hidden.txt", FILE_ATTRIBUTE_HIDDEN, files::TargetProblem::NotFound},
        {L"system.txt", FILE_ATTRIBUTE_SYSTEM, files::TargetProblem::NotFound},
        {L"missing.txt", 0, files::TargetProblem::NotFound},
        {L"sub", 0, files::TargetProblem::NotFound},    // a folder is not found by the search
        {L"sub\\", 0, files::TargetProblem::Folder},    // found through its content, but a folder
        {L"*.txt", 0, files::TargetProblem::Wildcard},  // found, but attributes of a pattern cannot be read
        {L"plai?.txt", 0, files::TargetProblem::Wildcard},
    };
    for (const auto& c : cases) {
        if (c.attributes != 0) {
            WriteBytes(folder_ / c.name, "x");
            SetFileAttributesW((folder_ / c.name).c_str(), c.attributes);
        }
    }
    for (const auto& c : cases) {
        const std::string path = Utf8(folder_ / c.name);
        EXPECT_EQ(files::CheckTarget(path), c.problem) << path;
        EXPECT_EQ(app::IsUsableTarget(path), c.problem == files::TargetProblem::None) << path;
    }
    // The question mark of the long-path prefix is no wildcard.
    EXPECT_EQ(files::CheckTarget("\\\\?\\" + Utf8(folder_ / L"plain.txt")), files::TargetProblem::None);
    EXPECT_EQ(files::CheckTarget(""), files::TargetProblem::Empty);
    EXPECT_FALSE(app::IsUsableTarget(""));
    // A device passes the search and then fails every open after the retries: it is refused
    // at once, bare, with an extension, in a folder, in any case.
    for (const char* device : {"CON", "NUL", "nul.txt", "Com1", "LPT9.log", "AUX"}) {
        EXPECT_EQ(files::CheckTarget(device), files::TargetProblem::NotFound) << device;
        EXPECT_EQ(files::CheckTarget(Utf8(folder_ / platform::Utf8ToWide(device))), files::TargetProblem::NotFound)
            << device;
    }
    // A relative path is taken from the current folder.
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(folder_.Path().c_str());
    EXPECT_TRUE(app::IsUsableTarget("plain.txt"));
    EXPECT_FALSE(app::IsUsableTarget("readonly.txt"));
    SetCurrentDirectoryW(current);
}

using Main = RunTest;

TEST_F(Main, ConvertsAUsableFileNamedWithAModeAndOpensTheWindowOtherwise) {
    const std::wstring path = file_;
    struct Case {
        std::wstring arguments;
        std::vector<std::string> effects;
        std::string fileAfter;
    } cases[] = {
        {L"\"" + path + L"\" -S", kCompleted, "00100 alpha\r\n00200 beta\r\n"},
        {L"-s \"" + path + L"\"", kCompleted, "00100 alpha\r\n00200 beta\r\n"},
        // Unquoted, with blanks and characters outside code page 932 in the path.
        {path + L" -D", kCompleted, "alpha\r\nbeta\r\n"},
        {L"\"" + path + L"\"", kWindowOnly, "alpha\r\nbeta"},
        {L"\"" + path + L"\" -x", kWindowOnly, "alpha\r\nbeta"},
        {L"\"" + path + L"\" /S", kWindowOnly, "alpha\r\nbeta"},
        // A path that cannot be used: the window says why at once.
        {L"\"" + folder_.Path() + L"\\missing.txt\" -S", kWindowWithReason, "alpha\r\nbeta"},
        {L"\"" + folder_.Path() + L"\\\" -S", kWindowWithReason, "alpha\r\nbeta"},
        {L"\"\" -S", kWindowWithReason, "alpha\r\nbeta"},
        {L"-S", kWindowWithReason, "alpha\r\nbeta"},
        {L"", kWindowOnly, "alpha\r\nbeta"},
        {L"   ", kWindowOnly, "alpha\r\nbeta"},
    };
    for (const auto& c : cases) {
        WriteBytes(file_, "alpha\r\nbeta");
        commandLine = L"\"C:\\Program Files\\Zorvek\\Zorvek.exe\" " + c.arguments;
        effects.clear();
        app::Main();
        EXPECT_EQ(effects, c.effects) << Utf8(c.arguments);
        EXPECT_EQ(ReadBytes(file_), c.fileAfter) << Utf8(c.arguments);
    }
}

// Nothing run ends the process with 3, unless the window could not even be shown: that is
// the program's own failure.
TEST_F(Main, ExitCodeWithoutARun) {
    commandLine = L"Zorvek.exe";
    app::Main();
    EXPECT_EQ(app::ProcessExitCode(), app::ExitCode::NoRun);
    app::Seams().ShowWindow = [](const settings::RunRequest&) {
        throw base::RaisedError({base::kErrOutOfMemory, "Zorvek", "no window"});
    };
    app::Main();
    EXPECT_EQ(app::ProcessExitCode(), app::ExitCode::Internal);
}

TEST_F(Main, FailingOptionsLoadStillConverts) {
    app::Seams().LoadOptions = [](settings::RunRequest& options) {
        options.digits = 3;
        throw base::RaisedError({base::kErrInvalidArgument, "Zorvek", "broken settings"});
    };
    WriteBytes(file_, "alpha");
    commandLine = L"Zorvek.exe \"" + file_ + L"\" -S";
    app::Main();
    EXPECT_EQ(effects, kCompleted);
    EXPECT_EQ(ReadBytes(file_), "100 alpha\r\n");
}

TEST_F(Main, ReadOnlyFileOpensTheWindowAndStaysUntouched) {
    WriteBytes(file_, "alpha");
    SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY);
    commandLine = L"Zorvek.exe \"" + file_ + L"\" -S";
    app::Main();
    EXPECT_EQ(effects, kWindowWithReason);
    EXPECT_EQ(run_test::shownRequest.path, Utf8(file_)) << "the window opens with the command line's path";
    EXPECT_EQ(run_test::shownRequest.mode, settings::RunMode::Add) << "and its mode";
    SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(file_), "alpha");
}

// An error in a run from the command line is reported, and no window opens: the process
// ends when Main returns.
TEST_F(Main, ErrorInARunFromTheCommandLineIsOnlyReported) {
    WriteBytes(file_, "");
    commandLine = L"Zorvek.exe \"" + file_ + L"\" -S";
    app::Main();
    EXPECT_EQ(effects, std::vector<std::string>{"ReportError 5"});
    EXPECT_EQ(ReadBytes(file_), "");
}

using RunConversion = RunTest;

TEST_F(RunConversion, WindowComesBackAfterDigitCountOrErrorAndGoesAfterSuccess) {
    struct Case {
        bool fromWindow;
        int16_t digits;
        std::string content;
        std::vector<std::string> effects;
        app::ExitCode exitCode;  // what the process ends with, unless it ends at once
    } cases[] = {
        {false, 2, "alpha", kDigitCount, app::ExitCode::TooManyDigits},
        {true, 2, "alpha", kDigitCount, app::ExitCode::TooManyDigits},
        {false, 5, "", {"ReportError 5"}, app::ExitCode::NotConverted},
        {true, 5, "", {"ReportError 5", "ShowWindow"}, app::ExitCode::NotConverted},
        {true, 5, "alpha", {"CloseWindow", "PressKey 116", "EndProcess"}, app::ExitCode::Converted},
    };
    for (const auto& c : cases) {
        WriteBytes(file_, c.content);
        request_.path = Utf8(file_);
        request_.mode = settings::RunMode::Add;
        request_.digits = c.digits;
        effects.clear();
        app::RunConversion(request_, c.fromWindow ? app::RunFrom::Window : app::RunFrom::CommandLine);
        EXPECT_EQ(effects, c.effects) << c.fromWindow << " " << c.digits << " " << c.content;
        EXPECT_EQ(app::ProcessExitCode(), c.exitCode) << c.fromWindow << " " << c.digits << " " << c.content;
        if (c.effects.back() != "EndProcess") {
            EXPECT_EQ(ReadBytes(file_), c.content);
        }
    }
    EXPECT_EQ(ReadBytes(file_), "00100 alpha\r\n");
}

TEST_F(RunConversion, FileHeldByAnotherProgramIsReportedAndLeftAlone) {
    PausedClock clock;
    WriteBytes(file_, "alpha");
    request_.path = Utf8(file_);
    request_.mode = settings::RunMode::Remove;
    HANDLE holder = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    app::RunConversion(request_, app::RunFrom::Window);
    CloseHandle(holder);
    const std::vector<std::string> expected = {"ReportError " + std::to_string(base::kErrPermissionDenied),
                                               "ShowWindow"};
    EXPECT_EQ(effects, expected);
    EXPECT_EQ(ReadBytes(file_), "alpha");
}

// A file of several pieces as the run reads it, with a CR LF split between two pieces and a
// line longer than a piece: the run writes what converting it whole gives, streamed into a
// new file or, for a linked file, converted whole and written over it. A number that needs
// too many digits only on the last line still leaves the file as it was, with nothing
// beside it.
TEST_F(RunConversion, FileOfManyPiecesConvertsAsAWholeOrNotAtAll) {
    constexpr size_t kPieceSize = conversion::kConversionPieceBytes;
    std::string content;
    for (int i = 0; content.size() < kPieceSize - 100; ++i) {
        content += (i % 3 == 0 ? std::to_string(i) + " " : "") + std::string(static_cast<size_t>(i % 61), 'x') + "\r\n";
    }
    content += std::string(kPieceSize - 1 - content.size(), 'y') + "\r\n";  // the CR ends the first piece
    content += "7 " + std::string(kPieceSize + 5000, 'z') + "\r\n";
    for (int i = 0; i < 20000; ++i) content += "\x82\xA0 " + std::to_string(i) + "\r\n";
    content += "last line without a line break";
    const size_t lines = static_cast<size_t>(std::count(content.begin(), content.end(), '\n')) + 1;

    request_.path = Utf8(file_);
    request_.mode = settings::RunMode::Add;
    request_.digits = 6;
    request_.step = base::FixedPoint::FromWhole(1);
    conversion::ConversionSettings settings{conversion::ConversionMode::Add, 6,  {},
                                            base::FixedPoint::FromWhole(1),  {}, {}};
    const std::wstring otherName = folder_ / L"other name.txt";
    for (const bool linked : {false, true}) {
        // Numbered up to 999999, then one number up to 1000000, seven digits.
        for (const int64_t lastNumber : {999'999, 1'000'000}) {
            SCOPED_TRACE(testing::Message() << (linked ? "linked" : "alone") << ", last number " << lastNumber);
            WriteBytes(file_, content);
            if (linked) {
                ASSERT_TRUE(CreateHardLinkW(otherName.c_str(), file_.c_str(), nullptr)) << GetLastError();
            }
            request_.first = settings.first = base::FixedPoint::FromWhole(lastNumber + 1 - static_cast<int64_t>(lines));
            effects.clear();
            app::RunConversion(request_, app::RunFrom::CommandLine);
            std::string expected;
            if (lastNumber < 1'000'000) {
                ASSERT_EQ(conversion::BuildConvertedText(content, settings, expected),
                          conversion::ConversionOutcome::Converted);
                EXPECT_EQ(effects, kCompleted);
            } else {
                expected = content;
                EXPECT_EQ(effects, kDigitCount);
            }
            EXPECT_TRUE(ReadBytes(file_) == expected);
            std::vector<std::wstring> names = {L"a.txt"};
            if (linked) {
                EXPECT_TRUE(ReadBytes(otherName) == expected);
                names.push_back(L"other name.txt");
            }
            EXPECT_EQ(folder_.Names(), names);
            DeleteFileW(otherName.c_str());
        }
    }
}

// A read that breaks off in the middle of the file, while earlier pieces are already
// converted and written: reported once the retry time is over, the file untouched and the
// new file removed.
BOOL WINAPI ReadFailsAfterTheFirstPiece(HANDLE file, LPVOID data, DWORD size, LPDWORD got, LPOVERLAPPED at) {
    if (at != nullptr && at->Offset >= conversion::kConversionPieceBytes) {
        SetLastError(ERROR_CRC);
        return FALSE;
    }
    return ReadFile(file, data, size, got, at);
}

TEST_F(RunConversion, ReadThatBreaksOffHalfwayLeavesTheFile) {
    std::string content;
    while (content.size() < 5 * conversion::kConversionPieceBytes / 2) content += "line of text\r\n";
    WriteBytes(file_, content);
    request_.path = Utf8(file_);
    request_.mode = settings::RunMode::Add;
    request_.digits = 7;
    PausedClock clock;
    files::FileApi().Read = ReadFailsAfterTheFirstPiece;
    app::RunConversion(request_, app::RunFrom::CommandLine);
    EXPECT_EQ(effects, (std::vector<std::string>{"ReportError " + std::to_string(base::kErrDeviceIo)}));
    EXPECT_TRUE(ReadBytes(file_) == content);
    EXPECT_EQ(folder_.Names(), std::vector<std::wstring>{L"a.txt"});
}

}  // namespace
