// The real message boxes, read and closed through a CBT hook.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/Startup_win.h"
#include "platform/WinText_win.h"
#include "support/MessageBoxWatcher.h"
#include "ui/ErrorReportText.h"
#include "ui/MainDialog_win.h"

namespace {

TEST(ReportError, NumberZeroShowsNothing) {
    BoxWatcher watcher;
    ui::ReportError({0, "Zorvek", "説明"});
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST(ReportError, ShowsTheRecordWithStopIconAndOk) {
    const base::ErrorRecord record{70, "Zorvek", "ファイル「C:\\Ünïcødé\\a.txt」は使用中です。"};
    BoxWatcher watcher;
    ui::ReportError(record);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const SeenBox& box = watcher.Boxes()[0];
    EXPECT_EQ(box.title, L"警告");
    EXPECT_EQ(platform::WideToUtf8(box.text), ui::ErrorReportText(record));
    EXPECT_TRUE(box.stopIcon);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

TEST(DigitCountMessage, OkOnlyNoIconAppNameAsCaption) {
    BoxWatcher watcher;
    app::ShowDigitCountMessage();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const SeenBox& box = watcher.Boxes()[0];
    EXPECT_EQ(box.title, L"Zorvek");
    EXPECT_EQ(box.text, L"桁数オーバー");
    EXPECT_FALSE(box.anyIcon);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

// Every box belongs to the program's window while it is loaded, hidden during a run or shown,
// and keeps it disabled; with no window loaded (a run from the command line) it has no owner.
TEST(MessageBoxes, BelongToTheWindowWhileItIsOpen) {
    const std::pair<const char*, void (*)()> boxes[] = {
        {"error report",
         [] {
             ui::ReportError({70, "Zorvek", "説明"});
         }},
        {"digit count", app::ShowDigitCountMessage},
    };
    for (const auto& [name, show] : boxes) {
        SCOPED_TRACE(name);
        {
            BoxWatcher watcher;
            show();
            ASSERT_EQ(watcher.Boxes().size(), 1u);
            EXPECT_EQ(watcher.Boxes()[0].owner, nullptr);
        }
        app::ShowProgramWindow({});
        const HWND window = ui::TheMainDialog()->Handle();
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(hidden ? "window hidden" : "window shown");
            if (hidden) ui::TheMainDialog()->Hide();
            BoxWatcher watcher;
            show();
            ASSERT_EQ(watcher.Boxes().size(), 1u);
            EXPECT_EQ(watcher.Boxes()[0].owner, window);
            EXPECT_FALSE(watcher.Boxes()[0].ownerEnabled);
            EXPECT_TRUE(IsWindowEnabled(window)) << "enabled again once the box is closed";
        }
        ui::CloseMainWindow();
    }
}

}  // namespace
