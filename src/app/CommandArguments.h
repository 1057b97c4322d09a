#pragma once
#include <string_view>

namespace app {

// The arguments part of a process's command line: what follows the program's own name.
// The name is quoted up to the closing quote, or else runs to the first blank or tab.
std::string_view ArgumentsPart(std::string_view commandLine);

}  // namespace app
