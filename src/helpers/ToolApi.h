#pragma once
#include <cstdint>

namespace ToolApi {
inline constexpr uint8_t kVkTab = 9;
inline constexpr uint8_t kVkF5 = 116;
// One key-down of the virtual key into the system's keyboard input; no key-up follows.
void PressKey(uint8_t virtualKey);
void PressTab();
}  // namespace ToolApi
