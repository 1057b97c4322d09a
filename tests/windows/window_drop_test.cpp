// Files dropped on the window: a real WM_DROPFILES with its block of paths in global memory,
// as the shell posts it, read back on the other side with DragQueryFileW.
#include <windows.h>
// after windows.h, which they need
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "support/DialogDriver.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

namespace {

// A DROPFILES header followed by the wide paths, each ending in a null, and one more null.
HGLOBAL DropOf(const std::vector<std::wstring>& files) {
    size_t units = 1;
    for (const std::wstring& file : files) units += file.size() + 1;
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
    if (memory == nullptr) return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(header + 1);
    for (const std::wstring& file : files) {
        out = std::copy(file.begin(), file.end(), out);
        *out++ = L'\0';
    }
    GlobalUnlock(memory);
    return memory;
}

class Drop : public WindowTest {};

TEST_F(Drop, TheFirstFileGoesIntoThePathBoxAsIfTyped) {
    const std::wstring first = L"C:\\Ünïcødé 文書\\メモ-1.txt";
    struct Case {
        const char* name;
        bool ontoPathBox;
        std::vector<std::wstring> files;
        bool anotherWindowInFront;
    } cases[] = {
        {"onto the window", false, {first}, false},
        {"onto the path box, several files", true, {first, L"C:\\b.txt", L"C:\\c.txt"}, false},
        {"onto the window behind another", false, {first}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MainDialog& dialog = Open();
        const HWND pathBox = Control(ui::IDC_PATH);
        const HWND tip = Control(ui::IDC_GUIDANCE);
        SetFocus(pathBox);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == pathBox && !Text(tip).empty(); }));
        const std::wstring pathGuidance = Text(tip);

        // The focus elsewhere, with a message in red there.
        SetFocus(Control(ui::IDC_DIGITS));
        ASSERT_TRUE(PumpUntil([] { return GetFocus() == Control(ui::IDC_DIGITS); }));
        SendMessageW(Control(ui::IDC_DIGITS), WM_CHAR, L'x', 0);  // refused: not a digit
        ASSERT_EQ(dialog.GuidanceColor(), ui::kMessageColor);
        if (c.anotherWindowInFront) {
            extraWindows_.push_back(OpenFrontWindow({500, 500, 700, 600}));
            ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == extraWindows_.back(); }));
        }

        PostMessageW(c.ontoPathBox ? pathBox : dialog.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(c.files)),
                     0);
        PumpUntil([&] { return Text(pathBox) == first && GetFocus() == pathBox; });

        EXPECT_EQ(Text(pathBox), first);
        EXPECT_EQ(GetForegroundWindow(), dialog.Handle());
        EXPECT_EQ(GetFocus(), pathBox);
        const auto end = static_cast<DWORD>(first.size());
        EXPECT_EQ(Selection(pathBox), std::make_pair(end, end)) << "the caret after the path";
        EXPECT_EQ(Text(tip), pathGuidance);
        EXPECT_EQ(dialog.GuidanceColor(), ui::kGuideColor);
        ui::CloseMainWindow();
    }
}

// The window has nothing to take from a drop without a file: it stays as it was.
TEST_F(Drop, AnEmptyDropChangesNothing) {
    ui::MainDialog& dialog = Open();
    const HWND pathBox = Control(ui::IDC_PATH);
    SetWindowTextW(pathBox, L"C:\\before.txt");
    PostMessageW(dialog.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({})), 0);
    ASSERT_TRUE(PumpUntil([] {
        MSG waiting;
        return !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE);
    })) << "the drop was handled";
    EXPECT_EQ(Text(pathBox), L"C:\\before.txt");
}

}  // namespace
