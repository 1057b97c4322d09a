#pragma once
// The program (app/): start-up, the command line, the run of a conversion and the options'
// loading and saving, on top of every other layer. How it fails: the layers below raise a
// RaisedError; a run catches it at its one edge (RunConversion) and reports it in the
// error box, and start-up skips a failing step and goes on (SkipOnError), as
// the program has always done. Nothing here returns an error code.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ExitCode.h"
#include "base/ErrorRecord.h"
#include "settings/RunRequest.h"
#include "ui/MainWindow_win.h"

namespace app {

// Start-up: loads the options, reads the command line, then converts the named file at
// once or shows the window.
void Main();

// Where a run was started: a run from the window brings the window back after an error.
enum class RunFrom { CommandLine, Window };
// Converts the request's file by its mode (callers have tested both). Ends the process after
// a completed run; returns after the digit-count message or a reported error.
void RunConversion(const settings::RunRequest& request, RunFrom from);

// What start-up and a run do outside the target file. Tests replace entries to see
// exactly where each happens; the program never changes them.
struct RunSeams {
    void (*LoadOptions)(settings::RunRequest& options);       // the three numbers from Zorvek.ini
    decltype(&::GetCommandLineW) CommandLine;                 // the process's whole command line
    void (*ShowWindow)(const settings::RunRequest& request);  // opens (filled from request) or shows the window
    void (*ShowReason)(ui::WindowReason reason);              // why the window is shown, in the window
    void (*ShowDigitCountMessage)();                          // the modal "too many digits" box
    void (*ShowNotice)(const std::string& text);              // a modal box titled with the app's name
    void (*ShowWarning)(const std::string& text);             // the same, for what could not be done
    void (*ReportError)(const base::ErrorRecord& record);     // the modal error box
    void (*PressKey)(uint8_t virtualKey);                     // the key press, when the editor is in front
    void (*EndProcess)();                                     // ends the process at once, converted
    void (*CloseWindow)();                                    // closes the window, if open, before the key
};

RunSeams& Seams();

// The box shown when a line number needs more digits than the digit count.
void ShowDigitCountMessage();
// A box that tells the user something a run did on the way, such as mending the file.
void ShowNotice(const std::string& text);
// A box with the warning icon that tells the user what could not be done, and why.
void ShowWarning(const std::string& text);

// The usability test of a target path: not empty, found by the ordinary-file search,
// attributes readable and neither read-only nor folder. A failure counts as not usable.
bool IsUsableTarget(std::string_view utf8Path);

// The exit code of the process as things stand: that of the last run, or NoRun before any.
ExitCode ProcessExitCode();

// Shows the window with the program's commands (the run and the options' saving), filled from
// the request when it opens: what start-up and a run show, and what the window tests open.
void ShowProgramWindow(const settings::RunRequest& request);

}  // namespace app
