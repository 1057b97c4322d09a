#include "core/Options.h"
#include "core/RunSettings.h"

// Placeholder until the settings file is read: the defaults only.
namespace mainProc {
void LoadOptions() {
    NumLen = kDefaultNumLen;
    NumStart = kDefaultNumStart;
    NumPitch = kDefaultNumPitch;
}
void SaveOptions() {}
}  // namespace mainProc
