#pragma once
#include <cstdint>
#include <string>

#include "core/FixedPoint.h"

// The run settings shared by start-up, conversion, options and the window.
namespace mainProc {
extern std::string TargetFile;  // UTF-8 path; empty at start
extern std::string RunMode;     // "S" adds, "D" deletes, anything else: no mode
extern int16_t NumLen;          // digit count
extern FixedPoint NumStart;     // first number
extern FixedPoint NumPitch;     // increment

inline constexpr int16_t kDefaultNumLen = 5;
inline constexpr FixedPoint kDefaultNumStart = FixedPoint::FromWhole(100);
inline constexpr FixedPoint kDefaultNumPitch = FixedPoint::FromWhole(100);
}  // namespace mainProc
