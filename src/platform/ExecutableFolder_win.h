#pragma once
#include <string>

namespace platform {

// The folder of the running executable (UTF-8): its full path without a closing backslash,
// except at the root of a drive ("C:\").
std::string ExecutableFolder();

}  // namespace platform
