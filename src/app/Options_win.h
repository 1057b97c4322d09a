#pragma once
#include <string>

namespace mainProc {
// Sets NumLen, NumStart and NumPitch to their defaults, then to the acceptable values of
// Zorvek.ini beside the executable. A file that is there but cannot be read is said in a
// notice (Seams().ShowNotice), and the defaults stay. May raise (a value too large for a
// number); start-up ignores the failure.
void LoadOptions();
// Writes NumLen, NumStart and NumPitch to Zorvek.ini beside the executable, as a whole new
// file renamed over the old one. Raises, with the old file left byte for byte, when it is
// read-only, a folder, held by another program, or any step of the write fails.
void SaveOptions();

// Whether runs keep what they replace for -U: yes unless the options loaded last said
// [setup] history=0.
bool HistoryKept();

// The same with the settings file at the given path (UTF-8).
void LoadOptionsFrom(const std::string& settingsPath);
void SaveOptionsTo(const std::string& settingsPath);
}  // namespace mainProc
