#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/ControlLayout.h"

// The controls of MainForm, in tab order.

// The four buttons of the control array cmdFunc, by index.
enum class FuncButton : int16_t { AddNumbers = 0, RemoveNumbers = 1, SaveOptions = 2, Exit = 3 };

inline constexpr std::string_view kMainFormTitle = "Zorvek";
inline constexpr int32_t kMainFormClientWidth = 5250;  // twips
inline constexpr int32_t kMainFormClientHeight = 2775;
inline constexpr std::string_view kBoxFontFace = "ＭＳ Ｐゴシック";
inline constexpr int32_t kBoxFontCentiPoints = 975;
inline constexpr uint8_t kShiftJisCharset = 128;

std::span<const ControlLayout> MainFormLayout();
