#include "app/Startup_win.h"

#include <new>
#include <string>

#include "app/CommandArguments.h"
#include "app/CommandLine.h"
#include "app/EditorKey_win.h"
#include "app/Options_win.h"
#include "base/SkipOnError.h"
#include "conversion/Conversion.h"
#include "files/FileErrors.h"
#include "files/RunHistory_win.h"
#include "files/TargetCheck_win.h"
#include "files/WholeFile_win.h"
#include "platform/FileSystem_win.h"
#include "platform/Keyboard_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "ui/MainWindow_win.h"

namespace app {

namespace {

constexpr const char* kDigitCountMessage = "桁数オーバー";

ExitCode exitCode = ExitCode::NoRun;

void EndProcessNow() { ExitProcess(static_cast<UINT>(exitCode)); }

void RunFromWindow(const settings::RunRequest& request) { RunConversion(request, RunFrom::Window); }

constexpr ui::MainWindowCommands kProgramCommands{RunFromWindow, SaveOptions};

// After an error the run reports it; a run started from the window had hidden the window,
// so it comes back, and the process never lives on with nothing on screen. A run from the
// command line has opened no window, and the process ends when Main returns.
void ReportAndRecover(const base::ErrorRecord& failure, const settings::RunRequest& request, RunFrom from) {
    RunSeams& effects = Seams();
    exitCode = ExitCodeOfError(failure.Number);
    base::SkipOnError([&] { effects.ReportError(failure); });
    if (from == RunFrom::Window) base::SkipOnError([&] { effects.ShowWindow(request); });
}

// Start-up goes on when the window cannot be shown; the process then ends with nothing run,
// for a reason of its own and not the user's.
void ShowWindowAtStart(const settings::RunRequest& request) {
    try {
        Seams().ShowWindow(request);
    } catch (...) {
        exitCode = ExitCode::Internal;
    }
}

conversion::ConversionSettings ConversionSettingsOf(const settings::RunRequest& request) {
    return {
        request.mode == settings::RunMode::Add ? conversion::ConversionMode::Add : conversion::ConversionMode::Remove,
        request.digits,
        request.first,
        request.step,
        platform::UserNumberFormatAnsi(),
        platform::UserNumberFormatUtf8()};
}

// A box of the program's own, with no owner: the window, if any, is hidden by then.
void ShowBox(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, platform::Utf8ToWide(text).c_str(), platform::Utf8ToWide(base::kAppName).c_str(),
                MB_OK | icon);
}

std::string CommandText() {
    const std::string commandLine = platform::WideToUtf8(Seams().CommandLine());
    return std::string(base::TrimBlanks(ArgumentsPart(commandLine)));
}

}  // namespace

RunSeams& Seams() {
    static RunSeams effects{
        LoadOptions, ::GetCommandLineW, ShowProgramWindow, ui::ShowReason, ShowDigitCountMessage, ShowNotice,
        ShowWarning, ui::ReportError,   PressKeyForEditor, EndProcessNow,  ui::CloseMainWindow,
    };
    return effects;
}

void ShowDigitCountMessage() {
    MessageBoxW(ui::MainWindowHandle(), platform::Utf8ToWide(kDigitCountMessage).c_str(),
                platform::Utf8ToWide(base::kAppName).c_str(), MB_OK);
}

void ShowNotice(const std::string& text) { ShowBox(text, MB_ICONINFORMATION); }

void ShowWarning(const std::string& text) { ShowBox(text, MB_ICONWARNING); }

bool IsUsableTarget(std::string_view utf8Path) { return files::CheckTarget(utf8Path) == files::TargetProblem::None; }

ExitCode ProcessExitCode() { return exitCode; }

void Main() {
    RunSeams& effects = Seams();
    exitCode = ExitCode::NoRun;
    settings::RunRequest request;
    base::SkipOnError([&] { effects.LoadOptions(request); });
    std::string commandText;
    base::SkipOnError([&] { commandText = CommandText(); });
    if (commandText.empty()) {
        ShowWindowAtStart(request);
        return;
    }
    base::SkipOnError([&] {
        CommandLineParts parts = CutCommandLine(commandText);
        request.path = std::move(parts.path);
        request.mode = settings::ModeOfOption(parts.option);
    });
    // A command line that names a file comes from an editor, which waits for the key.
    ExpectEditorKey(!request.path.empty());
    if (!IsUsableTarget(request.path)) {
        // The window says at once why the command line did not run.
        ShowWindowAtStart(request);
        base::SkipOnError([&] { effects.ShowReason(ui::WindowReason::UnusablePath); });
        return;
    }
    if (request.mode != settings::RunMode::None) {
        RunConversion(request, RunFrom::CommandLine);
    } else {
        ShowWindowAtStart(request);
    }
}

void RunConversion(const settings::RunRequest& request, RunFrom from) {
    RunSeams& effects = Seams();
    base::ErrorRecord failure;
    try {
        // The keyboard gets ready beside the conversion, and the editor's process is found
        // there; the thread ends before anything else happens: a message, the key or the
        // end of the process.
        platform::Keyboard::KeyboardWarmUp keyboard(NoteEditorProcess);
        // What an interrupted run left is mended first, and the user hears of it before the
        // file is converted further or its last run taken back.
        const files::MendOutcome mend = files::MendFile(request.path);
        if (!mend.told.empty()) effects.ShowNotice(mend.told);
        if (request.mode == settings::RunMode::Undo) {
            // A mend has put back what the file held before the interrupted run: as far as one
            // -U goes. Where it kept someone's newer text instead, nothing is given back.
            bool givenBack = mend.putBack;
            std::string notRestored;
            if (mend.told.empty()) {
                // Where the file is no longer what the last run left, nothing changes and the
                // box says where the replaced content is.
                notRestored = files::UndoLastRun(request.path);
                givenBack = notRestored.empty();
            }
            keyboard.Wait();
            if (!givenBack) {
                exitCode = ExitCode::NotConverted;
                if (!notRestored.empty()) effects.ShowWarning(notRestored);
                return;
            }
        } else {
            const conversion::ConversionOutcome outcome =
                files::ConvertFile(request.path, ConversionSettingsOf(request), request.keepHistory);
            keyboard.Wait();
            if (outcome == conversion::ConversionOutcome::DigitCountExceeded) {
                exitCode = ExitCode::TooManyDigits;
                effects.ShowDigitCountMessage();
                effects.ShowWindow(request);
                effects.ShowReason(ui::WindowReason::TooManyDigits);
                return;
            }
        }
        // The key goes out only once the file is written and no window of ours is left,
        // so that it reaches the editor in front.
        if (from == RunFrom::Window) effects.CloseWindow();
        effects.PressKey(platform::Keyboard::kVkF5);
        exitCode = ExitCode::Converted;
        effects.EndProcess();
        return;
    } catch (...) {
        failure = base::RecordOfCurrentException();
    }
    ReportAndRecover(failure, request, from);
}

void ShowProgramWindow(const settings::RunRequest& request) { ui::ShowMainWindow(request, kProgramCommands); }

}  // namespace app
