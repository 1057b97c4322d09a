#include "core/OptionValues.h"
#include "core/Options.h"
#include "platform/ExecutableFolder_win.h"
#include "platform/Locale_win.h"
#include "settings/clsIni_win.h"

namespace mainProc {

void LoadOptions() {
    // The defaults hold even when the settings file cannot be named.
    SetDefaultOptions();
    LoadOptionsFrom(SettingsFilePath(ExecutableFolder()));
}

void SaveOptions() { SaveOptionsTo(SettingsFilePath(ExecutableFolder())); }

void LoadOptionsFrom(const std::string& settingsPath) {
    clsIni ini;
    ini.FileName = settingsPath;
    LoadOptionValues([&ini](std::string_view key) { return ini.Str(kOptionsSection, key); }, UserNumberFormatUtf8());
}

// The platform keeps the file's other sections and keys and replaces a key in its place,
// so a save touches nothing but these three values.
void SaveOptionsTo(const std::string& settingsPath) {
    clsIni ini;
    ini.FileName = settingsPath;
    for (const auto& [key, text] : OptionTexts(UserNumberFormatUtf8().DecimalSeparator)) {
        ini.Str(kOptionsSection, key, text);
    }
}

}  // namespace mainProc
