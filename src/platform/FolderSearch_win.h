#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace platform {

// Calls each(entry, context) for every entry that matches pattern (a folder and a name with
// wildcards), in the order the file system gives them, until it returns false. Nothing
// matching, or a folder that cannot be searched, calls it not at all.
void ForEachFound(const std::wstring& pattern, bool (*each)(const WIN32_FIND_DATAW& entry, void* context),
                  void* context);

// The same with any callable taking the entry and returning whether to go on.
template <class Each>
void ForEachFound(const std::wstring& pattern, Each&& each) {
    ForEachFound(
        pattern,
        [](const WIN32_FIND_DATAW& entry, void* context) {
            return (*static_cast<std::remove_reference_t<Each>*>(context))(entry);
        },
        std::addressof(each));
}

}  // namespace platform
