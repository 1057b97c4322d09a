#pragma once
#include "settings/RunSettings.h"

// The edge between a value of the run settings and the program's one instance of them (the
// globals TargetFile, RunMode, NumLen, NumStart, NumPitch): the form reads them here when it
// opens and stores here what a command takes from its fields, start-up stores the options it
// loaded; in between each works on a value.

mainProc::RunSettings ProgramRunSettings();
// The path and the three numbers; the mode is left as it is.
void StoreFieldsInProgram(const mainProc::RunSettings& settings);
void StoreModeInProgram(mainProc::RunSettings::Mode mode);
// The three numbers alone: what the options file holds.
void StoreOptionsInProgram(const mainProc::RunSettings& settings);
