// The controls of a form made from its table, their tooltips and their colours.
#include <string>

#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "ui/FormWindow_win.h"

namespace {

constexpr int kFirstControlId = 100;

struct WindowKind {
    const wchar_t* ClassName;
    DWORD Style;
    DWORD ExStyle;
};

WindowKind KindOf(const ControlLayout& row) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    if (row.Edge == ControlEdge::Static) exStyle |= WS_EX_STATICEDGE;
    switch (row.Kind) {
        case ControlKind::TextBox:
            // Multi-line, so that the text can be inset (EM_SETRECT); kept to one line.
            style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL;
            style |= row.Alignment == TextAlign::Right ? ES_RIGHT : ES_LEFT;
            if (row.HorizontalScrollBar) style |= WS_HSCROLL;
            return {L"EDIT", style, exStyle | WS_EX_CLIENTEDGE};
        case ControlKind::CommandButton:
            return {L"BUTTON", style | WS_TABSTOP | BS_PUSHBUTTON, exStyle};
        case ControlKind::Label:
            // SS_NOTIFY lets the tooltip see the pointer over the label.
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY;
            // Painted after the control it lies on, with no background of its own.
            if (row.Transparent) exStyle |= WS_EX_TRANSPARENT;
            return {L"STATIC", style, exStyle};
    }
    return {L"STATIC", style, exStyle};
}

bool Overlap(const ControlLayout& a, const ControlLayout& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

}  // namespace

void FormWindow::CreateControls(std::span<const ControlLayout> layout) {
    controls_.clear();
    controls_.reserve(layout.size());  // the pointers to rows below stay valid
    guidanceLine_ = cancelButton_ = fileBox_ = nullptr;
    int id = kFirstControlId;
    for (const ControlLayout& row : layout) {
        FormControl control;
        control.Name = row.Name;
        control.Index = row.Index;
        control.Kind = row.Kind;
        control.ToolTipText = row.ToolTipText;
        control.MaxLength = row.MaxLength;
        control.Ime = row.Ime;
        control.BackColor = row.BackColor;
        control.Transparent = row.Transparent;
        const WindowKind kind = KindOf(row);
        const std::wstring caption = Utf8ToWide(row.Caption);
        control.hWnd =
            CreateWindowExW(kind.ExStyle, kind.ClassName, caption.c_str(), kind.Style, PixelsX(row.Left),
                            PixelsY(row.Top), PixelsX(row.Width), PixelsY(row.Height), hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), GetModuleHandleW(nullptr), nullptr);
        if (control.hWnd == nullptr) continue;
        const HFONT font = row.Font == ControlFont::Box ? boxFont_ : defaultFont_;
        if (font != nullptr) SendMessageW(control.hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (row.Kind == ControlKind::TextBox) {
            if (row.MaxLength > 0) SendMessageW(control.hWnd, EM_SETLIMITTEXT, static_cast<WPARAM>(row.MaxLength), 0);
            // A box without an input method context takes no composed text at all.
            if (row.Ime == ImeMode::Disable) WindowLibraries::ImmAssociateContext(control.hWnd, nullptr);
        }
        WindowLibraries::SetWindowSubclass(control.hWnd, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
        controls_.push_back(std::move(control));
        FormControl& made = controls_.back();
        if (row.GuidanceLine) guidanceLine_ = &made;
        if (row.CancelButton) cancelButton_ = &made;
        if (row.AcceptsFiles) fileBox_ = &made;
    }
    PlaceTransparentLabels(layout);
}

// Child windows stack in creation order, the first on top: a transparent label goes just in
// front of the first control before it in the table that it lies on.
void FormWindow::PlaceTransparentLabels(std::span<const ControlLayout> layout) {
    for (size_t i = 0; i < layout.size(); ++i) {
        if (!layout[i].Transparent) continue;
        const FormControl* label = Control(layout[i].Name, layout[i].Index);
        if (label == nullptr) continue;
        for (size_t j = 0; j < i; ++j) {
            const FormControl* under = Control(layout[j].Name, layout[j].Index);
            if (under == nullptr || !Overlap(layout[i], layout[j])) continue;
            const HWND above = GetWindow(under->hWnd, GW_HWNDPREV);
            SetWindowPos(label->hWnd, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        }
    }
}

void FormWindow::CreateToolTips() {
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (toolTips_ == nullptr) return;
    for (const FormControl& control : controls_) {
        if (control.ToolTipText.empty()) continue;
        std::wstring text = Utf8ToWide(control.ToolTipText);
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every version of the tooltip control
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(control.hWnd);
        tool.lpszText = text.data();
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// After a control has painted itself, the transparent labels that lie on it paint their text
// again over the fresh background: the system does not promise to paint siblings in order.
void FormWindow::RepaintLabelsOver(const FormControl& painted) {
    RECT paintedArea;
    if (!GetWindowRect(painted.hWnd, &paintedArea)) return;
    for (const FormControl& label : controls_) {
        if (!label.Transparent || label.hWnd == painted.hWnd || label.hWnd == nullptr) continue;
        RECT labelArea, overlap;
        GetWindowRect(label.hWnd, &labelArea);
        if (IntersectRect(&overlap, &labelArea, &paintedArea)) {
            RedrawWindow(label.hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
}

LRESULT FormWindow::ControlColor(HDC dc, HWND window) {
    const FormControl* label = ControlOf(window);
    if (label == nullptr || label->Kind != ControlKind::Label) {
        return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    }
    SetTextColor(dc, ToColorRef(label->ForeColor));
    if (label->Transparent) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, ToColorRef(label->BackColor));
    return reinterpret_cast<LRESULT>(BrushFor(label->BackColor));
}

HBRUSH FormWindow::BrushFor(uint32_t color) {
    if (color & kSystemColor) return GetSysColorBrush(static_cast<int>(color & 0xFFu));
    const COLORREF rgb = ToColorRef(color);
    auto found = brushes_.find(rgb);
    if (found == brushes_.end()) found = brushes_.emplace(rgb, CreateSolidBrush(rgb)).first;
    return found->second;
}

void FormWindow::DestroyResources() {
    for (auto& [color, brush] : brushes_) DeleteObject(brush);
    brushes_.clear();
    // The controls go before the window, so the fonts they use outlive them.
    for (FormControl& control : controls_) {
        if (control.hWnd != nullptr) DestroyWindow(control.hWnd);
    }
    if (boxFont_ != nullptr) DeleteObject(boxFont_);
    if (defaultFont_ != nullptr) DeleteObject(defaultFont_);
    boxFont_ = defaultFont_ = nullptr;
}
