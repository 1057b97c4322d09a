#pragma once
#include <string>

#include "settings/RunRequest.h"

namespace app {

// Sets the options' digits, first and step to their defaults, then to the acceptable values
// of Zorvek.ini beside the executable. A file that is there but cannot be read is said in a
// warning (Seams().ShowWarning), and the defaults stay. May raise (a value too large for a
// number), with the keys read before it kept; start-up ignores the failure.
void LoadOptions(settings::RunRequest& options);
// Writes the options' digits, first and step to Zorvek.ini beside the executable, as a whole
// new file renamed over the old one. Raises, with the old file left byte for byte, when it is
// read-only, a folder, held by another program, or any step of the write fails.
void SaveOptions(const settings::RunRequest& options);

// The same with the settings file at the given path (UTF-8).
void LoadOptionsFrom(const std::string& settingsPath, settings::RunRequest& options);
void SaveOptionsTo(const std::string& settingsPath, const settings::RunRequest& options);

}  // namespace app
