#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace ui {

// The texts of the guidance line: hints after a control's tooltip and the numbered field
// messages around it. UTF-8.

// The guidance line's text colours: the top bit set names a system colour by its index
// (COLOR_WINDOWTEXT), otherwise the value is 0x00BBGGRR.
inline constexpr uint32_t kSystemColor = 0x80000000;
inline constexpr uint32_t kGuideColor = kSystemColor | 8;
inline constexpr uint32_t kMessageColor = 0x0000FF;

// What follows the tooltip in the guidance of a control of that type name.
std::string GuideHint(std::string_view typeName, int32_t maxLength);

struct FieldMessageText {
    std::string Before;  // in front of the tooltip
    std::string After;   // after it
};

// The texts around the tooltip for a field message code above 0; a code without texts
// (9, 13 to 19, 21 and above) leaves the tooltip alone.
FieldMessageText FieldMessage(int32_t code, std::string_view boundText);

}  // namespace ui
