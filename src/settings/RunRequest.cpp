#include "settings/RunRequest.h"

namespace mainProc {

RunMode ModeOfOption(std::string_view option) {
    if (option == "S") return RunMode::Add;
    if (option == "D") return RunMode::Remove;
    return RunMode::None;
}

}  // namespace mainProc
