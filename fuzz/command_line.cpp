// Any command line, arbitrary bytes included, is taken apart without a crash, and the parts
// follow the command-line grammar: the path is the trimmed text between the first two
// double quotes when that is not empty, the mode is the character after the first dash
// outside them, upper-cased.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "app/CommandArguments.h"
#include "app/CommandLine.h"
#include "base/NumericText.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The mode is one byte other than a lower-case letter, or one whole UTF-8 character.
bool IsOneCharacter(std::string_view mode) {
    if (mode.size() == 1) return !(mode[0] >= 'a' && mode[0] <= 'z');
    const auto lead = static_cast<unsigned char>(mode[0]);
    const size_t expected = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (mode.size() != expected) return false;
    for (size_t i = 1; i < mode.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(mode[i]))) return false;
    }
    return true;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
    size_t at = 0;
    for (const char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void CheckCut(std::string_view commandText) {
    const app::CommandLineParts parts = app::CutCommandLine(commandText);
    const std::string_view path = parts.path;
    const std::string_view mode = parts.option;

    FUZZ_CHECK(base::TrimBlanks(path) == path);
    FUZZ_CHECK(mode.empty() || IsOneCharacter(mode));
    FUZZ_CHECK(IsSubsequence(path, commandText));

    // The command line outside the first pair of double quotes, and the quoted text.
    const std::string_view command = base::TrimBlanks(commandText);
    const size_t open = command.find('"');
    std::string outside(command.substr(0, open));
    std::string_view quoted;
    if (open != std::string_view::npos) {
        const size_t close = command.find('"', open + 1);
        quoted = command.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        if (close != std::string_view::npos) outside += command.substr(close + 1);
    }

    // The option: the character after the first dash outside the quotes.
    const size_t dash = outside.find('-');
    if (dash == std::string::npos || dash + 1 == outside.size()) {
        FUZZ_CHECK(mode.empty());
    } else {
        FUZZ_CHECK(!mode.empty());
        FUZZ_CHECK(mode[0] == Upper(outside[dash + 1]));
        if (mode.size() > 1) FUZZ_CHECK(std::string_view(outside).substr(dash + 1, mode.size()) == mode);
    }

    // The quoted path, or else the command line with the option taken out.
    if (!base::TrimBlanks(quoted).empty()) {
        FUZZ_CHECK(path == base::TrimBlanks(quoted));
    } else {
        std::string rest = outside;
        if (dash != std::string::npos) rest.erase(dash, 1 + mode.size());
        FUZZ_CHECK(path == base::TrimBlanks(rest));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view commandLine(reinterpret_cast<const char*>(data), size);
    const std::string_view arguments = app::ArgumentsPart(commandLine);
    // What follows the program's name, at most one separator left out.
    FUZZ_CHECK(commandLine.ends_with(arguments));
    CheckCut(base::TrimBlanks(arguments));
    CheckCut(commandLine);
    return 0;
}
