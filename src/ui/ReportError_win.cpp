/*
 * Turns a nonzero error record into a modal stop box, converting its UTF-8 report text and title
 * for the wide call.
 */
#include <windows.h>

#include "platform/WinText_win.h"
#include "ui/ErrorReportText.h"
#include "ui/MainWindow_win.h"

namespace ui {

static_assert(ui::kReportStyle == (MB_OK | MB_ICONHAND));

void ReportError(const base::ErrorRecord& record) {
    if (record.Number == 0) return;
    const std::wstring text = platform::Utf8ToWide(ErrorReportText(record));
    const std::wstring title = platform::Utf8ToWide(kReportTitle);
    // With no window open the owner handle is null, so the box stands alone.
    MessageBoxW(MainWindowHandle(), text.c_str(), title.c_str(), kReportStyle);
}

}  // namespace ui
