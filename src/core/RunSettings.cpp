/*
 * Defines the shared run settings, with the three number options starting at their defaults.
 */
#include "core/RunSettings.h"

namespace mainProc {
std::string TargetFile;
std::string RunMode;
int16_t NumLen = kDefaultNumLen;
FixedPoint NumStart = kDefaultNumStart;
FixedPoint NumPitch = kDefaultNumPitch;
}  // namespace mainProc
