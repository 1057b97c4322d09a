#pragma once
#include <string>
#include <string_view>

namespace app {

struct CommandLineParts {
    std::string path;    // UTF-8
    std::string option;  // the upper-cased option letter, or empty
};

// Takes the arguments part of the command line apart into the path and the mode:
// a quoted path may hold dashes and blanks; the first dash outside it starts the option.
CommandLineParts CutCommandLine(std::string_view commandText);

}  // namespace app
