#pragma once
#include <cstdint>
#include <string_view>

#include "base/ErrorRecord.h"
#include "ui/subBase.h"

// The helpers of the window layer that show something on screen.
namespace subBase {
// Shows an unexpected run-time error in a modal box titled "警告"; nothing for Number 0.
void ReportError(const ErrorRecord& record);
// The guidance of the focused control in the guidance line.
void ShowGuide();
// A field message in red with a beep; code 0 or less shows the guidance instead.
void ShowFieldError(int32_t code, std::string_view boundText);
}  // namespace subBase
