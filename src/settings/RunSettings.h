#pragma once
// The settings layer (settings/): the run settings as a value and as the program's one
// instance, the table of the options' defaults and bounds, the option values read from and
// written to texts, and the reading of a profile file (ProfileFile).
// How it fails: a text that is not a number, or a value its type cannot hold, raises a
// RaisedError (invalid argument, overflow); an option whose text is not acceptable is not a
// failure and leaves its default. ProfileFile reads as the profile function does: a missing
// file gives empty values. The options' save does not write through the profile functions
// directly, since a failed write there is lost without notice: it sets the keys in a copy
// beside the file, checking every step, and renames the copy in.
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
    int16_t NumLen = kDefaultNumLen;         // digit count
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
