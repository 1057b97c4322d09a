#include "platform/ExecutableFolder_win.h"

#include <windows.h>

#include "base/ErrorRecord.h"
#include "platform/WinText_win.h"

namespace platform {

std::string ExecutableFolder() {
    // The path may be longer than MAX_PATH: grow the buffer until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) base::RaiseInvalidArgument("実行ファイルの場所を取得できません。");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.erase(path.find_last_of(L'\\') + 1);
    // "C:\" keeps its backslash; any other folder loses it.
    if (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') path.pop_back();
    return WideToUtf8(path);
}

}  // namespace platform
