#include "ui/DialogTemplate_win.h"

#include <string_view>

#include "platform/WinText_win.h"
#include "ui/MainDialogLayout.h"

namespace ui {

namespace {

constexpr DWORD kDialogStyle = WS_CAPTION | WS_SYSMENU;         // fixed frame, close box only
constexpr short kDefaultPosition = static_cast<short>(0x8000);  // CW_USEDEFAULT in a template

DWORD StyleOf(const ControlRow& row) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (row.Kind) {
        case ControlKind::TextBox:
            // Multi-line, so that the text can be inset (EM_SETRECT); kept to one line.
            style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | (row.RightAligned ? ES_RIGHT : ES_LEFT);
            if (row.HorizontalScrollBar) style |= WS_HSCROLL;
            if (row.DigitsOnly) style |= ES_NUMBER;
            return style;
        case ControlKind::CommandButton:
            return style | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
        case ControlKind::Label:
            // SS_NOTIFY lets the tooltip see the pointer over the label.
            return style | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY;
    }
    return style;
}

DWORD ExStyleOf(const ControlRow& row) {
    if (row.Kind == ControlKind::TextBox) return WS_EX_CLIENTEDGE;
    if (row.Panel) return WS_EX_STATICEDGE;
    // No background of its own: drawn after the panel it lies on.
    if (row.Guidance) return WS_EX_TRANSPARENT;
    return 0;
}

WORD ClassAtom(ControlKind kind) {
    switch (kind) {
        case ControlKind::TextBox:
            return 0x0081;  // Edit
        case ControlKind::CommandButton:
            return 0x0080;  // Button
        case ControlKind::Label:
            return 0x0082;  // Static
    }
    return 0x0082;
}

// A DLGTEMPLATE and its items, WORD by WORD. The positions are set in pixels when the dialog
// starts, so the template's dialog units are left at 0.
class TemplateWriter {
   public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(std::string_view utf8) {
        for (wchar_t unit : platform::Utf8ToWide(utf8)) Word(unit);
        Word(0);
    }
    void AlignToDword() {
        if (words_.size() % 2 != 0) Word(0);
    }
    std::vector<WORD> Words() const { return words_; }

   private:
    std::vector<WORD> words_;
};

}  // namespace

std::vector<WORD> MainDialogTemplate(const wchar_t* windowClass) {
    TemplateWriter out;
    const std::span<const ControlRow> layout = MainLayout();
    out.Dword(kDialogStyle);
    out.Dword(0);
    out.Word(static_cast<WORD>(layout.size()));
    for (short value : {kDefaultPosition, kDefaultPosition, short{0}, short{0}}) out.Word(static_cast<WORD>(value));
    out.Word(0);  // no menu
    for (wchar_t unit : std::wstring_view(windowClass)) out.Word(unit);
    out.Word(0);
    out.Text(kMainTitle);
    for (const ControlRow& row : layout) {
        out.AlignToDword();
        out.Dword(StyleOf(row));
        out.Dword(ExStyleOf(row));
        for (int i = 0; i < 4; ++i) out.Word(0);
        out.Word(static_cast<WORD>(row.Id));
        out.Word(0xFFFF);
        out.Word(ClassAtom(row.Kind));
        out.Text(row.Caption);
        out.Word(0);  // no creation data
    }
    return out.Words();
}

}  // namespace ui
