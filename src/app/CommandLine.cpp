#include "app/CommandLine.h"

#include "base/NumericText.h"
#include "base/Text.h"

namespace app {

namespace {

// The length in bytes of the UTF-8 character that text starts with (1 for a stray byte),
// so that an option letter outside ASCII is taken whole and never split.
size_t FirstCharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    size_t length = 1;
    if (lead >= 0xF8) {
        return 1;  // no UTF-8 character starts with these bytes
    } else if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    if (length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

CommandLineParts CutCommandLine(std::string_view commandText) {
    CommandLineParts parts;
    std::string command(base::TrimBlanks(commandText));
    if (command.empty()) return parts;

    // The quoted path, which may hold blanks and dashes; the rest is joined back together.
    std::string held = base::CutToken(command, "\"");
    parts.path = base::TrimBlanks(base::CutToken(command, "\""));
    command = held + command;

    // The first dash outside the quotes starts the option; its one character is the mode.
    held = base::CutToken(command, "-");
    size_t optionLength = 0;
    if (!command.empty()) {
        optionLength = FirstCharacterLength(command);
        parts.option = UpperAscii(command.substr(0, optionLength));
    }
    command = held + command.substr(optionLength);

    // No quoted path: what is left of the command line once the option is out of it.
    if (parts.path.empty()) parts.path = base::TrimBlanks(command);
    return parts;
}

}  // namespace app
