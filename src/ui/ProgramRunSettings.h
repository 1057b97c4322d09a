#pragma once
#include "settings/RunSettings.h"

// The edge between the window and the program's one instance of the run settings (the
// globals TargetFile, RunMode, NumLen, NumStart, NumPitch): the form reads them here when it
// opens and stores here what a command takes from its fields; in between it works on a value.

mainProc::RunSettings ProgramRunSettings();
// The path and the three numbers; the mode is left as it is.
void StoreFieldsInProgram(const mainProc::RunSettings& settings);
void StoreModeInProgram(mainProc::RunSettings::Mode mode);
