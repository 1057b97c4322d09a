#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/FixedPoint.h"
#include "settings/OptionTable.h"

namespace mainProc {

// What one run works on and with: the file, what to do to it and the numbers.
struct RunSettings {
    enum class Mode { None, Add, Remove };

    std::string TargetFile;  // UTF-8 path
    Mode RunMode = Mode::None;
    int16_t NumLen = kDefaultNumLen;  // digit count
    FixedPoint NumStart = kDefaultNumStart;  // first number
    FixedPoint NumPitch = kDefaultNumPitch;  // increment
};

// "S" adds, "D" removes, any other text is no mode; and back.
RunSettings::Mode ModeFromText(std::string_view text);
std::string_view ModeText(RunSettings::Mode mode);

// The run settings of the program as the names it has always had, shared by start-up,
// conversion, options and the window.
extern std::string TargetFile;  // UTF-8 path; empty at start
extern std::string RunMode;     // "S" adds, "D" deletes, anything else: no mode
extern int16_t NumLen;          // digit count
extern FixedPoint NumStart;     // first number
extern FixedPoint NumPitch;     // increment

}  // namespace mainProc
