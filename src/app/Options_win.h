#pragma once
#include <string>

namespace mainProc {
// Sets NumLen, NumStart and NumPitch to their defaults, then to the acceptable values of
// Zorvek.ini beside the executable. May raise; start-up ignores the failure.
void LoadOptions();
// Writes NumLen, NumStart and NumPitch to Zorvek.ini beside the executable. Raises, with
// nothing written, when the file is read-only, a folder, or cannot be opened for writing.
void SaveOptions();

// The same with the settings file at the given path (UTF-8).
void LoadOptionsFrom(const std::string& settingsPath);
void SaveOptionsTo(const std::string& settingsPath);
}  // namespace mainProc
