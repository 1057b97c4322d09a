#include "app/CommandArguments.h"

namespace app {

// The rule Windows programs use to find their own name (the first word of argv): no
// escapes inside the quotes, and a name that is not quoted ends at a blank or a tab.
// Whatever follows the name, up to one separating blank or tab included, is the arguments
// part; the caller trims it.
std::string_view ArgumentsPart(std::string_view commandLine) {
    size_t end = 0;
    if (!commandLine.empty() && commandLine.front() == '"') {
        const size_t closing = commandLine.find('"', 1);
        end = closing == std::string_view::npos ? commandLine.size() : closing + 1;
    } else {
        end = commandLine.find_first_of(" \t");
        if (end == std::string_view::npos) end = commandLine.size();
    }
    std::string_view rest = commandLine.substr(end);
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    return rest;
}

}  // namespace app
