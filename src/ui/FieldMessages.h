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

// What is wrong with a field, as its message in the guidance line says it. The values are the
// messages' numbers, which the tests print.
enum class FieldProblem : int32_t {
    Empty = 1,
    NotNumeric = 2,
    NotFound = 7,
    BelowLower = 10,
    AboveUpper = 11,
    NotWhole = 20,  // a fraction where only whole numbers are taken
};

// What follows the field's tooltip in the message of the problem.
std::string FieldMessage(FieldProblem problem, std::string_view boundText);

}  // namespace ui
