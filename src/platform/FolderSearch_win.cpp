/*
 * Drives one FindFirstFileW search, handing each matching entry to the callback until it declines
 * or no entries remain.
 */
#include "platform/FolderSearch_win.h"

namespace platform {

void ForEachFound(const std::wstring& pattern, bool (*each)(const WIN32_FIND_DATAW& entry, void* context),
                  void* context) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    // The first match is handed over before any FindNextFileW call.
    while (each(entry, context) && FindNextFileW(search, &entry)) {
    }
    FindClose(search);
}

}  // namespace platform
