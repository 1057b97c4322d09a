/*
 * Checks that texts fit their controls, measuring each text with the font its control uses and
 * comparing it with the control's client width. The guidance line is measured after every change
 * of focus and after every reason the window can show at once. SaveWindowPicture copies the
 * window's screen pixels into a 24-bit DIB section and writes them out with BMP headers. Each test
 * opens the dialog through the fixture's Open before reading controls by id.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/WinText_win.h"
#include "settings/RunRequest.h"
#include "support/DialogDriver.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "ui/IconResource.h"
#include "ui/MainDialogLayout.h"
#include "ui/MainDialog_win.h"

using namespace window_test;

// How the window looks with the Japanese font: every text fits where it is shown. The
// window is also saved as BMP pictures, into the folder ZORVEK_WINDOW_SHOT names (the
// README's pictures, scripts/window-shot) or else into the build folder.

namespace {

SIZE TextSize(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    // Measuring with the control's own WM_GETFONT font matches what is drawn. The previous object
    // is restored before the DC is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

int ClientWidth(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    // GetClientRect always puts left at 0, so right is the width.
    return client.right;
}

// Saves the window as it is on the screen, frame included, as a 24-bit BMP file; false
// when the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& path) {
    // Pending paints must reach the screen before it is copied.
    UpdateWindow(window);
    PumpPending();
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes a bottom-up DIB, which is the row order BMP files store, so the bits
    // can be written unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen DC, so anything covering the window on the screen is captured too.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI must finish writing the bits before they are read through the pointer.
    GdiFlush();
    // BMP rows are padded to a multiple of 4 bytes. For a width of 350: 1050 + 3 = 1053, masked
    // down to 1052.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    // The BMP file signature.
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, since a 24-bit image has no colour table.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    bool written = false;
    if (FILE* out = _wfopen(platform::Utf8ToWide(path).c_str(), L"wb")) {
        // Stops at the first failed write, and fclose's result also counts, so a failed flush of
        // buffered data reports false.
        written = fwrite(&file, sizeof file, 1, out) == 1 &&
                  fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 && fwrite(bits, imageSize, 1, out) == 1;
        written &= fclose(out) == 0;
    }
    // Cleanup runs whether or not the file was written.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

class Look : public WindowTest {};

}  // namespace

TEST_F(Look, CaptionsFitTheirControls) {
    Open();
    for (const int id : {ui::IDC_DIGITS_LABEL, ui::IDC_FIRST_LABEL, ui::IDC_STEP_LABEL}) {
        const HWND label = Control(id);
        const SIZE size = TextSize(label, Text(label));
        // Labels get no margin: the caption must fit the full client width.
        EXPECT_LE(size.cx, ClientWidth(label)) << IdName(id);
    }
    for (const int id : {ui::IDC_ADD, ui::IDC_REMOVE, ui::IDC_SAVE, ui::IDC_EXIT}) {
        const HWND button = Control(id);
        // Buttons must leave 6 pixels of their client width free besides the caption.
        EXPECT_LE(TextSize(button, Text(button)).cx, ClientWidth(button) - 6) << IdName(id);
    }
}

TEST_F(Look, TheBoxesShowTheirLongestNumbersAndTheGuidanceFitsItsLine) {
    Open();
    for (const int id : {ui::IDC_FIRST, ui::IDC_STEP}) {
        const HWND box = Control(id);
        // Six digits, measured with 8 pixels to spare.
        EXPECT_LE(TextSize(box, L"100000").cx, ClientWidth(box) - 8) << IdName(id);
    }
    const HWND tip = Control(ui::IDC_GUIDANCE);
    for (const int id : {ui::IDC_PATH, ui::IDC_DIGITS, ui::IDC_FIRST, ui::IDC_STEP}) {
        // Moving the focus changes the guidance text; pumping lets the new text land before it is
        // measured.
        SetFocus(Control(id));
        PumpPending();
        EXPECT_LE(TextSize(tip, Text(tip)).cx, ClientWidth(tip)) << IdName(id);
    }
}

// What the window says by itself when it opens or comes back fits the line too.
TEST_F(Look, TheReasonsTheWindowGivesAtOnceFitTheGuidanceLine) {
    ScratchFolder folder;
    const std::wstring readOnly = folder / L"読み取り専用.txt";
    WriteBytes(readOnly, "a\r\n");
    // A read-only file gives one of the unusable-path cases.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(folder / L"中身.txt", "a\r\n");
    Open();
    const HWND tip = Control(ui::IDC_GUIDANCE);
    const struct {
        std::wstring path;
        ui::WindowReason reason;
    } cases[] = {
        {L"", ui::WindowReason::UnusablePath},
        {folder / L"無い.txt", ui::WindowReason::UnusablePath},
        {readOnly, ui::WindowReason::UnusablePath},
        {folder.Path() + L"\\", ui::WindowReason::UnusablePath},
        {folder / L"*.txt", ui::WindowReason::UnusablePath},
        {L"", ui::WindowReason::TooManyDigits},
    };
    for (const auto& c : cases) {
        // The path box is set before ShowReason, so each message is measured against the path it
        // may quote.
        SetWindowTextW(Control(ui::IDC_PATH), c.path.c_str());
        ui::ShowReason(c.reason);
        PumpPending();
        SCOPED_TRACE(Utf8(Text(tip)));
        EXPECT_LE(TextSize(tip, Text(tip)).cx, ClientWidth(tip));
    }
    // A read-only file resists deletion, so the attribute is cleared before the scratch folder
    // goes.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Look, Pictures) {
    const char* shotFolder = std::getenv("ZORVEK_WINDOW_SHOT");
    const char* buildFolder = std::getenv("ZORVEK_BUILD_DIR");
    // Falls back from ZORVEK_WINDOW_SHOT to ZORVEK_BUILD_DIR, then to the current directory.
    const std::string folder = shotFolder ? shotFolder : buildFolder ? buildFolder : ".";
    // Set before Open so the picture shows a filled-in path.
    request_.path = "C:\\文書\\議事録.txt";
    ui::MainDialog& dialog = Open();
    // This program carries no icon; show the one of the product.
    if (const char* exe = std::getenv("ZORVEK_EXE")) {
        if (const HMODULE product = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            // One small-icon-sized handle serves as both the small and the big icon.
            const auto icon =
                static_cast<HICON>(LoadImageW(product, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
            SendMessageW(dialog.Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            SendMessageW(dialog.Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        }
    }
    EXPECT_TRUE(SaveWindowPicture(dialog.Handle(), folder + "/window.bmp"));
    SetFocus(Control(ui::IDC_STEP));
    // A step of 0 is typed so that Enter brings up the refusal shown in the second picture.
    SetWindowTextW(Control(ui::IDC_STEP), L"0");
    Press(VK_RETURN);  // refused: below 1
    EXPECT_TRUE(SaveWindowPicture(dialog.Handle(), folder + "/window-message.bmp"));
}
