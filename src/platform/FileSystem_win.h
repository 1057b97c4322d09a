#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint32_t kAttrReadOnly = 1;
inline constexpr uint32_t kAttrFolder = 16;

// The ordinary-file search: true when the path (wildcards allowed; a trailing separator
// searches the folder's contents) matches at least one entry that is neither hidden,
// nor a system file, nor a folder.
bool OrdinaryFileExists(std::string_view utf8Path);

// The attributes of a path that names one thing. Raises the invalid-argument error
// when they cannot be read (missing, empty, wildcards).
uint32_t PathAttributes(std::string_view utf8Path);

}  // namespace platform
