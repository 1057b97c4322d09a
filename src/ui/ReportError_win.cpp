#include <windows.h>

#include "platform/WinText_win.h"
#include "ui/ErrorReportText.h"
#include "ui/MainWindow_win.h"

static_assert(ui::kReportStyle == (MB_OK | MB_ICONHAND));

namespace ui {

void ReportError(const ErrorRecord& record) {
    if (record.Number == 0) return;
    const std::wstring text = Utf8ToWide(ErrorReportText(record));
    const std::wstring title = Utf8ToWide(kReportTitle);
    MessageBoxW(MainWindowHandle(), text.c_str(), title.c_str(), kReportStyle);
}

}  // namespace ui
