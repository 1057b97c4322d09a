/*
 * Copies run settings between a RunSettings value and the mainProc globals; the mode crosses as
 * its letter text through ModeFromText and ModeText.
 */
#include "settings/ProgramRunSettings.h"

mainProc::RunSettings ProgramRunSettings() {
    mainProc::RunSettings settings;
    settings.TargetFile = mainProc::TargetFile;
    settings.RunMode = mainProc::ModeFromText(mainProc::RunMode);
    settings.NumLen = mainProc::NumLen;
    settings.NumStart = mainProc::NumStart;
    settings.NumPitch = mainProc::NumPitch;
    return settings;
}

// The numbers go through StoreOptionsInProgram, so both stores set the same three.
void StoreFieldsInProgram(const mainProc::RunSettings& settings) {
    mainProc::TargetFile = settings.TargetFile;
    StoreOptionsInProgram(settings);
}

void StoreOptionsInProgram(const mainProc::RunSettings& settings) {
    mainProc::NumLen = settings.NumLen;
    mainProc::NumStart = settings.NumStart;
    mainProc::NumPitch = settings.NumPitch;
}

// Mode::None stores an empty text, which ModeFromText reads back as no mode.
void StoreModeInProgram(mainProc::RunSettings::Mode mode) { mainProc::RunMode = std::string(mainProc::ModeText(mode)); }
