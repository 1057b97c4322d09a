#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The texts of the guidance line, which continue the focused field's tooltip as a sentence:
// the guidance of an edit box and the numbered field messages. UTF-8.
namespace ui {

// The guidance line's text colours: the top bit set names a system colour by its index
// (COLOR_WINDOWTEXT), otherwise the value is 0x00BBGGRR.
inline constexpr uint32_t kSystemColor = 0x80000000;
inline constexpr uint32_t kGuideColor = kSystemColor | 8;
inline constexpr uint32_t kMessageColor = 0x0000FF;

// What follows an edit box's tooltip in its guidance: the most characters it takes.
std::string GuideHint(int32_t maxLength);

// What follows the tooltip in the message of a code; a code without a text of its own (99,
// whose line the window composes itself) leaves the tooltip alone.
std::string FieldMessage(int32_t code, std::string_view boundText);

}  // namespace ui
