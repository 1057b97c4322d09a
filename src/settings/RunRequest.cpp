/*
 * Turns the command line's option letter into a RunMode; matching is case-sensitive.
 */
#include "settings/RunRequest.h"

namespace settings {

RunMode ModeOfOption(std::string_view option) {
    if (option == "S") return RunMode::Add;
    if (option == "D") return RunMode::Remove;
    return RunMode::None;
}

}  // namespace settings
