#include <windows.h>

#include "platform/WinText_win.h"
#include "ui/ErrorReportText.h"
#include "ui/MainWindow_win.h"

static_assert(ui::kReportStyle == (MB_OK | MB_ICONHAND));
static_assert(ui::kReportStyleWithHelp == (MB_OK | MB_ICONHAND | MB_HELP));

namespace {

// The help file of the box on screen. The box is modal on the one UI thread, and its Help
// callback gets only the topic number, so the file waits here while the box is up.
std::wstring helpFileOfShownBox;

bool EndsWithChm(const std::wstring& path) {
    return path.size() >= 4 && CompareStringOrdinal(path.c_str() + path.size() - 4, 4, L".chm", 4, TRUE) == CSTR_EQUAL;
}

// Help (or F1) in the box: a compiled HTML help file opens in HTML Help, any other in
// WinHelp. Failures are the viewer's affair; the box stays up either way.
void CALLBACK OpenHelpTopic(LPHELPINFO info) {
    const HWND box = static_cast<HWND>(info->hItemHandle);
    const DWORD_PTR topic = info->dwContextId;
    if (EndsWithChm(helpFileOfShownBox)) {
        using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
        constexpr UINT kHelpContext = 0x000F;  // HH_HELP_CONTEXT
        if (HMODULE viewer = LoadLibraryW(L"hhctrl.ocx")) {
            const auto htmlHelp =
                reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpW")));
            if (htmlHelp) htmlHelp(box, helpFileOfShownBox.c_str(), kHelpContext, topic);
        }
        return;
    }
    WinHelpW(box, helpFileOfShownBox.c_str(), HELP_CONTEXT, topic);
}

}  // namespace

namespace ui {

void ReportError(const ErrorRecord& record) {
    if (record.Number == 0) return;
    const std::wstring text = Utf8ToWide(ErrorReportText(record));
    const std::wstring title = Utf8ToWide(kReportTitle);
    if (record.HelpFile.empty()) {
        MessageBoxW(MainWindowHandle(), text.c_str(), title.c_str(), kReportStyle);
        return;
    }
    helpFileOfShownBox = Utf8ToWide(record.HelpFile);
    MSGBOXPARAMSW box = {};
    box.cbSize = sizeof box;
    box.hwndOwner = MainWindowHandle();
    box.lpszText = text.c_str();
    box.lpszCaption = title.c_str();
    box.dwStyle = kReportStyleWithHelp;
    box.dwContextHelpId = static_cast<DWORD_PTR>(static_cast<uint32_t>(record.HelpContext));
    box.lpfnMsgBoxCallback = OpenHelpTopic;
    MessageBoxIndirectW(&box);
    helpFileOfShownBox.clear();
}

}  // namespace ui
