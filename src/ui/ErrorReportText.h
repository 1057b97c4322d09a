#pragma once
#include <cstdint>
#include <string>

#include "base/ErrorRecord.h"

namespace ui {

inline constexpr uint32_t kReportStyle = 16;  // critical-stop icon, OK
inline constexpr const char* kReportTitle = "警告";

// The text of the error box: the record's lines joined by single CRs.
std::string ErrorReportText(const base::ErrorRecord& record);

}  // namespace ui
