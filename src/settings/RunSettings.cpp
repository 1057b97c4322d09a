/*
 * Defines the program's shared run settings, starting from the option table's defaults, and
 * converts between a mode and its one-letter text.
 */
#include "settings/RunSettings.h"

namespace mainProc {

std::string TargetFile;
std::string RunMode;
int16_t NumLen = kDefaultNumLen;
FixedPoint NumStart = kDefaultNumStart;
FixedPoint NumPitch = kDefaultNumPitch;

RunSettings::Mode ModeFromText(std::string_view text) {
    if (text == "S") return RunSettings::Mode::Add;
    if (text == "D") return RunSettings::Mode::Remove;
    return RunSettings::Mode::None;
}

std::string_view ModeText(RunSettings::Mode mode) {
    switch (mode) {
        case RunSettings::Mode::Add:
            return "S";
        case RunSettings::Mode::Remove:
            return "D";
        case RunSettings::Mode::None:
            break;
    }
    // Reached by None and any value outside the enum; the empty text reads back as None.
    return {};
}

}  // namespace mainProc
