#pragma once

// What the form's commands do beyond the window, handed to it by the program that opens it:
// the window knows nothing of the program above it.
struct MainFormCommands {
    // Converts TargetFile by RunMode; returns after the digit-count message or a reported
    // error, with the window to be shown again by the run.
    void (*RunConversion)() = nullptr;
    // Writes NumLen, NumStart and NumPitch to the settings file; raises when it cannot.
    void (*SaveOptions)() = nullptr;
};

// Creates MainForm on the first call, or the first after it was unloaded (filled from the
// run settings), and shows it without an owner and without waiting; later calls show the
// existing window again. The commands are those of the latest call. Raises when the system
// refuses to create the window.
void ShowMainForm(const MainFormCommands& commands);

// Why the window is shown, said in its guidance line in red, with the focus in the field to
// change: the path that the command line named cannot be used (the reason the path check
// gives), or a line number needs more digits than the digit count (after its message box).
enum class WindowReason { UnusablePath, TooManyDigits };
// Nothing when the window is not loaded.
void ShowReasonInMainForm(WindowReason reason);
