#include "app/Options_win.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/Startup_win.h"
#include "base/ErrorRecord.h"
#include "files/FileErrors.h"
#include "files/FileSteps_win.h"
#include "files/WholeFile_win.h"
#include "platform/ExecutableFolder_win.h"
#include "platform/FolderSearch_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "settings/OptionValues.h"
#include "settings/ProfileFile_win.h"

namespace app {

namespace {

// Zorvek.ini is small: anything larger is no settings file of ours, and is left alone.
constexpr LONGLONG kMaxSettingsBytes = 16 * 1024 * 1024;
constexpr DWORD kKeptMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// GetLastError, never 0: a step that failed without saying why still failed.
DWORD FailureError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_WRITE_FAULT);
}

[[noreturn]] void RaiseCannotWrite(const std::string& settingsPath, DWORD error) {
    throw base::RaisedError(files::SettingsSaveErrorRecord(settingsPath, files::SettingsProblem::CannotWrite, error));
}

// The settings file's bytes, opened for writing too: a file that another program holds
// against writing cannot be replaced either, and is reported at once, before anything is
// written. Empty when there is no file yet.
std::string CurrentSettingsBytes(const files::WholeFileApi& api, const std::string& settingsPath,
                                 const std::wstring& path) {
    const HANDLE file = api.CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = FailureError();
        if (error == ERROR_FILE_NOT_FOUND) return {};
        RaiseCannotWrite(settingsPath, error);
    }
    std::string bytes;
    DWORD error = ERROR_SUCCESS;
    LARGE_INTEGER size{};
    if (!api.GetSize(file, &size)) {
        error = FailureError();
    } else if (size.QuadPart > kMaxSettingsBytes) {
        error = ERROR_FILE_TOO_LARGE;
    } else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD read = 0;
            if (!api.Read(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
                error = FailureError();
                break;
            }
            if (read == 0) break;  // shorter than it said: what is there is the file
            done += read;
        }
        bytes.resize(done);
    }
    api.Close(file);
    if (error != ERROR_SUCCESS) RaiseCannotWrite(settingsPath, error);
    return bytes;
}

// Writes bytes to a new file at temp and closes it, every step checked. Returns 0 or the
// Windows error; a file that fails stays for the caller to remove.
DWORD WriteNewFile(const files::WholeFileApi& api, const std::wstring& temp, std::string_view bytes) {
    const HANDLE file =
        api.CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailureError();
    DWORD error = ERROR_SUCCESS;
    for (size_t done = 0; done < bytes.size() && error == ERROR_SUCCESS;) {
        DWORD written = 0;
        if (!api.Write(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr)) {
            error = FailureError();
        } else if (written == 0) {
            error = ERROR_WRITE_FAULT;
        }
        done += written;
    }
    if (!api.Close(file) && error == ERROR_SUCCESS) error = FailureError();
    return error;
}

// Sets the options in the copy through the platform's profile functions, which keep the
// file's encoding and every other section and key, then flushes it to the disk.
DWORD SetOptionsIn(const files::WholeFileApi& api, const std::wstring& temp, const settings::RunRequest& options) {
    const std::wstring section = platform::Utf8ToWide(settings::kOptionsSection);
    for (const auto& [key, text] : settings::OptionTexts(options, platform::UserNumberFormatUtf8().DecimalSeparator)) {
        if (!WritePrivateProfileStringW(section.c_str(), platform::Utf8ToWide(key).c_str(),
                                        platform::Utf8ToWide(text).c_str(), temp.c_str())) {
            return FailureError();
        }
    }
    const HANDLE file =
        api.CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailureError();
    DWORD error = api.Flush(file) ? ERROR_SUCCESS : FailureError();
    if (!api.Close(file) && error == ERROR_SUCCESS) error = FailureError();
    return error;
}

// The new file of a save, beside the settings file; hidden once complete, until it takes its place.
// (std::to_wstring would bring the C library's wide printf into the program: 34 KB.)
std::wstring SaveTempPath(const std::wstring& path, DWORD processId) {
    const std::string digits = std::to_string(processId);
    return path + L".~" + std::wstring(digits.begin(), digits.end()) + L".tmp";
}

// What a save killed before its rename left beside the settings file: removed once the
// process that made it is gone (a number reused by a later process does not keep it).
void RemoveLeftSaveTemps(const files::WholeFileApi& api, const std::wstring& path) {
    const size_t folderEnd = path.find_last_of(L"\\/");
    const std::wstring folder = folderEnd == std::wstring::npos ? std::wstring() : path.substr(0, folderEnd + 1);
    platform::ForEachFound(path + L".~*.tmp", [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring name = entry.cFileName;
        const size_t digits = name.rfind(L".~");
        if (digits == std::wstring::npos) return true;
        const DWORD processId = wcstoul(name.c_str() + digits + 2, nullptr, 10);
        if (processId == 0 || processId == GetCurrentProcessId()) return true;
        if (files::ProcessMayBeAlive(processId, entry.ftCreationTime)) return true;
        const std::wstring left = folder + name;
        api.SetAttributes(left.c_str(), FILE_ATTRIBUTE_NORMAL);
        api.Delete(left.c_str());
        return true;
    });
}

// Why a settings file that is there cannot be read, or 0: also when there is none, or when
// it is a folder or marked hidden or system, which the loading takes for no file.
DWORD SettingsReadError(const std::string& settingsPath) {
    const std::wstring path = platform::Utf8ToWide(settingsPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return ERROR_SUCCESS;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailureError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

}  // namespace

void LoadOptions(settings::RunRequest& options) {
    // The defaults hold even when the settings file cannot be named.
    const settings::RunRequest defaults;
    options.digits = defaults.digits;
    options.first = defaults.first;
    options.step = defaults.step;
    const std::string path = settings::SettingsFilePath(platform::ExecutableFolder());
    // The profile functions read a file they cannot open as an empty one: the user would
    // number with the defaults and never learn why. A missing file is no failure.
    if (const DWORD error = SettingsReadError(path); error != ERROR_SUCCESS) {
        Seams().ShowWarning(files::SettingsLoadFailedText(path, error));
        return;
    }
    LoadOptionsFrom(path, options);
}

void SaveOptions(const settings::RunRequest& options) {
    SaveOptionsTo(settings::SettingsFilePath(platform::ExecutableFolder()), options);
}

// A value too large stops the loading, but what was read before it still counts.
void LoadOptionsFrom(const std::string& settingsPath, settings::RunRequest& options) {
    const settings::ProfileFile file(settingsPath);
    const auto readValue = [&file](std::string_view key) { return file.Value(settings::kOptionsSection, key); };
    settings::LoadOptionValues(options, readValue, platform::UserNumberFormatUtf8());
}

// The whole new file is written beside the old one and then renamed over it in one step, so
// that the old file stays byte for byte until the new one is complete on the disk: a full
// disk, a file held by another program or a folder that takes no new file leaves it as it
// was, and the save is reported as failed. Other sections and keys are kept as they stand.
void SaveOptionsTo(const std::string& settingsPath, const settings::RunRequest& options) {
    const files::WholeFileApi& api = files::FileApi();
    const std::wstring path = platform::Utf8ToWide(settingsPath);
    const DWORD attributes = api.GetAttributes(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw base::RaisedError(files::SettingsSaveErrorRecord(settingsPath, files::SettingsProblem::Folder));
    }
    // The rename would replace a read-only file where the user's rights allow it (Wine as
    // root): the owner's mark is kept on every platform.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        throw base::RaisedError(files::SettingsSaveErrorRecord(settingsPath, files::SettingsProblem::ReadOnly));
    }
    const std::string before = CurrentSettingsBytes(api, settingsPath, path);

    RemoveLeftSaveTemps(api, path);
    const std::wstring temp = SaveTempPath(path, GetCurrentProcessId());
    DWORD error = WriteNewFile(api, temp, before);
    if (error == ERROR_SUCCESS) error = SetOptionsIn(api, temp, options);
    // The new file carries the marks the old one had (hidden, system), and no others.
    const DWORD marks = (exists ? attributes & kKeptMarks : 0) | FILE_ATTRIBUTE_ARCHIVE;
    if (error == ERROR_SUCCESS && !api.SetAttributes(temp.c_str(), marks)) error = FailureError();
    if (error == ERROR_SUCCESS &&
        !api.Move(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = FailureError();
    }
    if (error != ERROR_SUCCESS) {
        api.SetAttributes(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        api.Delete(temp.c_str());
        RaiseCannotWrite(settingsPath, error);
    }
}

}  // namespace app
