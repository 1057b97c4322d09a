#pragma once
// What the process tells the program that started it (an editor, a batch file), so that it
// can tell a failure from success.
#include <cstdint>

namespace app {

enum class ExitCode : int {
    Converted = 0,      // the file was converted
    NotConverted = 1,   // the file could not be converted: in use, access, disk, encoding
    TooManyDigits = 2,  // a line number needed more digits than the digit count
    NoRun = 3,          // no usable path or mode: the window was shown and closed without a run
    Internal = 4,       // an error of the program itself
};

// The exit code of a run that stopped with the error of this number.
ExitCode ExitCodeOfError(int32_t errorNumber);

}  // namespace app
