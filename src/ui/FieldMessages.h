#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"

// The texts of the guidance line: hints after a control's tooltip and the numbered field
// messages around it. UTF-8.
namespace subBase {

// Colours in the windowing platform's values: top bit set names a system colour by index.
inline constexpr uint32_t kGuideColor = 0x80000008;  // COLOR_WINDOWTEXT
inline constexpr uint32_t kMessageColor = 255;       // red

// What follows the tooltip in the guidance of a control of that type name.
std::string GuideHint(std::string_view typeName, int32_t maxLength);

struct FieldMessageText {
    std::string Before;  // in front of the tooltip
    std::string After;   // after it
};

// The texts around the tooltip for a field message code above 0; a code without texts
// (9, 13 and above) leaves the tooltip alone.
FieldMessageText FieldMessage(int32_t code, std::string_view boundText);

}  // namespace subBase
