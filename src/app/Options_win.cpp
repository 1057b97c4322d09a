#include "app/Options_win.h"

#include <windows.h>

#include "base/ErrorRecord.h"
#include "files/FileErrors.h"
#include "platform/ExecutableFolder_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "settings/OptionValues.h"
#include "settings/ProgramRunSettings.h"
#include "settings/clsIni_win.h"

namespace mainProc {

namespace {

// The profile functions drop a write they cannot carry out without a word, and clsIni
// leaves a read-only file alone: a save that would be lost is found here, before anything
// is written, and raised, so that the user never takes it for done.
void CheckSettingsWritable(const std::string& settingsPath) {
    const std::wstring path = Utf8ToWide(settingsPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw RaisedError(SettingsSaveErrorRecord(settingsPath, SettingsProblem::Folder));
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        throw RaisedError(SettingsSaveErrorRecord(settingsPath, SettingsProblem::ReadOnly));
    }
    // Opening it for writing shows a folder that takes no new file and a file that another
    // program holds. A file made for the test goes again, so a failing write leaves none.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, exists ? OPEN_EXISTING : CREATE_NEW,
                                    exists ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw RaisedError(SettingsSaveErrorRecord(settingsPath, SettingsProblem::CannotWrite, GetLastError()));
    }
    CloseHandle(file);
}

}  // namespace

void LoadOptions() {
    // The defaults hold even when the settings file cannot be named.
    StoreOptionsInProgram(RunSettings{});
    LoadOptionsFrom(SettingsFilePath(ExecutableFolder()));
}

void SaveOptions() { SaveOptionsTo(SettingsFilePath(ExecutableFolder())); }

void LoadOptionsFrom(const std::string& settingsPath) {
    clsIni ini;
    ini.FileName = settingsPath;
    RunSettings options;
    const auto readValue = [&ini](std::string_view key) { return ini.Str(kOptionsSection, key); };
    try {
        LoadOptionValues(options, readValue, UserNumberFormatUtf8());
    } catch (...) {
        // A value too large stops the loading, but what was read before it still counts.
        StoreOptionsInProgram(options);
        throw;
    }
    StoreOptionsInProgram(options);
}

// The platform keeps the file's other sections and keys and replaces a key in its place,
// so a save touches nothing but these three values.
void SaveOptionsTo(const std::string& settingsPath) {
    CheckSettingsWritable(settingsPath);
    clsIni ini;
    ini.FileName = settingsPath;
    for (const auto& [key, text] : OptionTexts(ProgramRunSettings(), UserNumberFormatUtf8().DecimalSeparator)) {
        ini.Str(kOptionsSection, key, text);
    }
}

}  // namespace mainProc
