#pragma once
// The settings layer (settings/): the run as one value (RunRequest), the table of the options'
// defaults and bounds, the option values read from and written to texts, and the reading of a
// profile file (ProfileFile).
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

namespace settings {

// What a run does to the file: the command line's option letter, or the window's button.
enum class RunMode { None, Add, Remove };

// One run from start to end: the command line or the window makes it, the run and the file
// code take it. The three numbers are what the options file holds.
struct RunRequest {
    std::string path;  // UTF-8
    RunMode mode = RunMode::None;
    int16_t digits = kDefaultDigits;
    base::FixedPoint first = kDefaultFirst;
    base::FixedPoint step = kDefaultStep;
};

// "S" adds, "D" removes (the command line's option, upper-cased); any other text is no mode.
RunMode ModeOfOption(std::string_view option);

}  // namespace settings
