#pragma once
#include <cstdint>
#include <string>

#include "base/ErrorRecord.h"

namespace ui {
inline constexpr uint32_t kReportStyle = 16;             // critical-stop icon, OK
inline constexpr uint32_t kReportStyleWithHelp = 16400;  // the same and a Help button
inline constexpr const char* kReportTitle = "警告";

// The text of the unexpected-error box: the record's lines joined by single CRs, with the
// help lines only when the record names a help file.
std::string ErrorReportText(const ErrorRecord& record);
}  // namespace ui
