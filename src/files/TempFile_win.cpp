#include "files/TempFile_win.h"

#include <cwctype>
#include <optional>
#include <utility>

#include "base/Text.h"
#include "platform/FolderSearch_win.h"
#include "platform/WinText_win.h"

namespace files {

namespace {

constexpr std::wstring_view kPrefix = L"~zorvek-";
constexpr std::wstring_view kSuffix = L".tmp";

// The process number in a name of the pattern ~zorvek-<pid>-<n>.tmp; nothing for any
// other name, so that no file of the user's is ever taken for ours.
std::optional<DWORD> ProcessOfTempName(std::wstring_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const size_t dash = name.find(L'-');
    if (dash == 0 || dash == std::wstring_view::npos || dash + 1 == name.size() || dash > 10) return std::nullopt;
    uint64_t pid = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == dash) continue;
        if (!std::iswdigit(name[i])) return std::nullopt;
        if (i < dash) pid = pid * 10 + (name[i] - L'0');
    }
    if (pid > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(pid);
}

}  // namespace

DWORD TempFile::Create(const std::wstring& folder, const Deadline& deadline) {
    const std::wstring pid = platform::WideDecimal(GetCurrentProcessId());
    for (unsigned serial = 0;; ++serial) {
        path_ = base::Joined({folder, kPrefix, pid, L"-", platform::WideDecimal(serial), kSuffix});
        // READ_CONTROL: its permissions are compared with the target's before it takes its place.
        if (file_.Open(path_, GENERIC_WRITE | READ_CONTROL, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN)) return ERROR_SUCCESS;
        const DWORD error = LastError();
        path_.clear();
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && serial < 100) continue;
        if (FolderRefusesNewFiles(error) || !deadline.Retry(error)) return error;
    }
}

bool TempFile::FolderRefusesNewFiles(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER ||
           error == ERROR_INVALID_FUNCTION || error == ERROR_FILENAME_EXCED_RANGE;
}

void TempFile::Remove() {
    file_.Close();
    if (!path_.empty()) RemoveOwnFile(api_, std::exchange(path_, {}));
}

void RemoveInterruptedTempFiles(const WholeFileApi& api, const std::wstring& folder) {
    if (folder.empty()) return;
    platform::ForEachFound(base::Joined({folder, kPrefix, L"*", kSuffix}), [&](const WIN32_FIND_DATAW& entry) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        const std::optional<DWORD> pid = ProcessOfTempName(entry.cFileName);
        if (!pid || ProcessMayBeAlive(*pid, entry.ftCreationTime)) return true;
        // A file that someone holds without letting it be deleted stays.
        api.Delete(base::Joined({folder, entry.cFileName}).c_str());
        return true;
    });
}

}  // namespace files
