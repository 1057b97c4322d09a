/*
 * Reads and writes control text in UTF-8 over the system's UTF-16, and repaints labels when their
 * text or colour changes. It also maps colour values to COLORREFs and provides a message pump, a
 * beep with an optional listener, and a font maker. SetControlText on a label and SetForeColor
 * both go through RepaintWithBackground, so a transparent label first has its parent's area
 * redrawn beneath it.
 */
#include "ui/FormControls_win.h"

#include "platform/WinText_win.h"

static_assert(kColorWindowText == (kSystemColor | COLOR_WINDOWTEXT));
static_assert(kColorButtonFace == (kSystemColor | COLOR_BTNFACE));
static_assert(kColorButtonText == (kSystemColor | COLOR_BTNTEXT));
static_assert(kColorInfoBack == (kSystemColor | COLOR_INFOBK));
static_assert(kColorRed == RGB(255, 0, 0));

std::string ControlText(const FormControl& control) {
    const int length = GetWindowTextLengthW(control.hWnd);
    if (length <= 0) return {};
    // One unit more than the length leaves room for the terminating null; the resize then keeps
    // only what GetWindowTextW copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control.hWnd, text.data(), length + 1)));
    return WideToUtf8(text);
}

namespace {

// A transparent label leaves its old text behind unless what lies under it is drawn anew
// first; the label then paints again after the control under it (RepaintLabelsOver).
void RepaintWithBackground(const FormControl& control) {
    if (!control.Transparent) {
        InvalidateRect(control.hWnd, nullptr, TRUE);
        return;
    }
    const HWND parent = GetParent(control.hWnd);
    RECT area;
    GetWindowRect(control.hWnd, &area);
    // The rectangle's two corner points are turned from screen into parent client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

void SetControlText(FormControl& control, std::string_view text) {
    SetWindowTextW(control.hWnd, Utf8ToWide(text).c_str());
    if (control.Kind == ControlKind::Label) RepaintWithBackground(control);
}

void SetForeColor(FormControl& label, uint32_t color) {
    label.ForeColor = color;
    RepaintWithBackground(label);
}

COLORREF ToColorRef(uint32_t color) {
    // With the top bit set, the low byte is a system colour index, as in kColorButtonFace;
    // otherwise the top byte is dropped.
    if (color & kSystemColor) return GetSysColor(static_cast<int>(color & 0xFFu));
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

void DoEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit message is posted again so that the main loop still ends; any later
            // messages stay queued.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

namespace {
void (*beepListener)() = nullptr;
}

void SystemBeep() {
    MessageBeep(MB_OK);
    if (beepListener != nullptr) beepListener();
}

void SetBeepListener(void (*listener)()) { beepListener = listener; }

HFONT CreateFormFont(std::string_view face, int32_t centiPoints, bool bold, uint8_t charset, int dotsPerInch) {
    LOGFONTW font{};
    // Hundredths of a point to pixels: 1200 (12 pt) at 96 dpi gives 1200*96/7200 = 16, negated to
    // ask for a character height.
    font.lfHeight = -MulDiv(centiPoints, dotsPerInch, 7200);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::wstring name = Utf8ToWide(face);
    // A longer name is cut to fit LF_FACESIZE, the null included.
    lstrcpynW(font.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}
