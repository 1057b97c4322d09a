/*
 * Tests that app::RunConversion, with its seams replaced by counters, gives the window back
 * unchanged after a digit-count failure or an error in a run started from the window, and opens no
 * window when started from the command line. SetUp swaps the seams and TearDown restores them.
 * Each test fills request_, runs the conversion, then pumps pending messages before checking.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/Startup_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

// The window and a run of the conversion: after the digit-count message, and after an
// unexpected error in a run started from the window, the window comes back as it was.

namespace {

// Counters bumped by the replacement seams, reset in SetUp so each test sees only its own calls.
int digitCountMessages = 0;
int reportedErrors = 0;

class WindowAndRun : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Saved before any seam is replaced so TearDown can restore the originals; otherwise later
        // tests would still call these counting lambdas.
        saved_ = app::Seams();
        digitCountMessages = reportedErrors = 0;
        app::Seams().ShowDigitCountMessage = [] { ++digitCountMessages; };
        app::Seams().ReportError = [](const base::ErrorRecord&) { ++reportedErrors; };
        // FAIL inside this void lambda records a fatal failure and returns, so a run that tries to
        // end the process fails the test instead of stopping the test runner.
        app::Seams().EndProcess = [] { FAIL() << "the run must not end the process"; };
        wchar_t folder[MAX_PATH + 1];
        // The temp path ends with a backslash, so the file name is appended directly.
        GetTempPathW(MAX_PATH + 1, folder);
        path_ = std::wstring(folder) + L"zorvek_window_run.txt";
    }
    void TearDown() override {
        app::Seams() = saved_;
        DeleteFileW(path_.c_str());
        WindowTest::TearDown();
    }
    void WriteTarget(const std::string& bytes) {
        const HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::string ReadTarget() {
        const HANDLE file =
            CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // Reads at most 4096 bytes, which is ample for these contents; the resize trims to what
        // was read, so a failed read gives an empty string.
        std::string bytes(4096, '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }
    // As the add button leaves things: the user's fields, the window hidden.
    ui::MainDialog& OpenAndHide() {
        ui::MainDialog& dialog = Open();
        // A user edit that the tests later check is still there after the run.
        SetWindowTextW(Control(ui::IDC_STEP), L"7");
        dialog.Hide();
        // Lets the hide finish before the run starts.
        PumpPending();
        return dialog;
    }

    app::RunSeams saved_{};
    std::wstring path_;
};

}  // namespace

TEST_F(WindowAndRun, TooManyDigitsShowsTheMessageThenTheSameWindowAgain) {
    const std::string content = "a\r\nb\r\nc\r\n";
    WriteTarget(content);
    ui::MainDialog& dialog = OpenAndHide();
    const HWND window = dialog.Handle();
    request_.path = platform::WideToUtf8(path_);
    request_.mode = settings::RunMode::Add;
    request_.digits = 1;
    request_.first = base::FixedPoint::FromWhole(8);
    request_.step = base::FixedPoint::FromWhole(1);  // 8, 9, 10: the third needs two digits
    app::RunConversion(request_, app::RunFrom::Window);
    PumpPending();
    EXPECT_EQ(digitCountMessages, 1);
    EXPECT_EQ(ui::TheMainDialog()->Handle(), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Text(Control(ui::IDC_STEP)), L"7") << "the fields as the user left them";
    // The tests expect the file untouched, so no lines were renumbered before the failure.
    EXPECT_EQ(ReadTarget(), content);
}

TEST_F(WindowAndRun, AnErrorInARunFromTheWindowBringsTheWindowBack) {
    ui::MainDialog& dialog = OpenAndHide();
    request_.path = platform::WideToUtf8(path_);  // no such file
    request_.mode = settings::RunMode::Remove;
    app::RunConversion(request_, app::RunFrom::Window);
    PumpPending();
    EXPECT_EQ(reportedErrors, 1);
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
    EXPECT_EQ(Text(Control(ui::IDC_STEP)), L"7");
}

TEST_F(WindowAndRun, AnErrorInARunFromTheCommandLineOpensNoWindow) {
    request_.path = platform::WideToUtf8(path_);
    request_.mode = settings::RunMode::Add;
    // The file does not exist here, so the run should report one error without showing the main
    // window.
    app::RunConversion(request_, app::RunFrom::CommandLine);
    EXPECT_EQ(reportedErrors, 1);
    EXPECT_TRUE(!ui::IsMainWindowOpen());
}
