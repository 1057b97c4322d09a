#pragma once
// The window layer (ui/): a small window framework, and the program's form on top of it.
//
// One way to fail: a handler raises (RaisedError, or whatever a layer below throws), and the
// window procedure's edge catches it (AtHandlerEdge) and shows it in the unexpected-error box;
// the window goes on and no exception ever crosses a window procedure. The guidance line and
// the error box, which that path itself uses, raise nothing: each of their steps that fails is
// skipped. A control the table did not make is simply not there (a null pointer), which the
// framework and the form test for and pass over.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "base/ErrorRecord.h"
#include "base/SkipOnError.h"
#include "ui/FormControls_win.h"
#include "ui/LoadedForms.h"
#include "ui/subBase_win.h"

// Runs a handler at the edge of a window procedure: an error it raises is reported in the
// unexpected-error box instead of crossing into the system.
template <typename Handler>
void AtHandlerEdge(Handler&& handler) noexcept {
    ErrorRecord failure;
    try {
        handler();
        return;
    } catch (...) {
        failure = RecordOfCurrentException();
    }
    SkipOnError([&] { subBase::ReportError(failure); });
}

// What a form is made of: its window class, caption, client size in twips and control table.
struct FormSpec {
    const wchar_t* ClassName = nullptr;
    std::string_view Title;  // UTF-8
    int32_t ClientWidth = 0, ClientHeight = 0;
    std::span<const ControlLayout> Layout;
    int IconResource = 0;  // the program's icon in its resources
    // The text boxes take the box font (ControlFont::Box), every other control the default.
    std::string_view FontFace;  // UTF-8
    int32_t BoxFontCentiPoints = 0;
    bool BoxFontBold = false;
    int32_t DefaultFontCentiPoints = 0;
    uint8_t Charset = 0;
};

// A top-level window with fixed frame and close box, whose controls come from a table in tab
// order. The window's `this` travels in GWLP_USERDATA from WM_NCCREATE on.
//
// Keys: every WM_KEYDOWN and WM_CHAR that reaches a control of the window (each control is
// subclassed) or the window itself goes first to OnKeyDown / OnKeyPress (key preview), then
// to the window's own dialog keys (Tab and Shift+Tab move the focus through the tab order,
// skipping labels and disabled controls; Esc clicks the cancel button; Enter on a button
// clicks it), and only then to the control. This works for keys from any message loop, for
// keybd_event and for messages sent directly; the message loop must not call
// IsDialogMessage for the window. A paste into a text box takes the clipboard's first line
// only, so the multi-line boxes keep one line.
class FormWindow : public LoadedForm {
   public:
    FormWindow() = default;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    ~FormWindow() override;

    HWND hWnd() const { return hwnd_; }
    bool IsLoaded() const { return hwnd_ != nullptr; }
    std::span<FormControl> Controls() { return controls_; }
    FormControl* Control(std::string_view name, int16_t index = -1);
    FormControl* ControlOf(HWND control);
    // The control that has the keyboard focus, or none.
    FormControl* ActiveControl();
    // The label the table marks as the guidance line, or none.
    FormControl* GuidanceLine();

    // Shows the window without an owner and returns at once.
    void Show();
    void Hide();
    // Runs OnUnload once and destroys the window; also by the close box.
    void Unload() override;
    // Moves the focus to the next (or previous) control in tab order that can take it.
    void MoveFocusInTabOrder(bool forward);

    double TwipsPerPixelX() const { return twipsPerPixelX_; }
    double TwipsPerPixelY() const { return twipsPerPixelY_; }
    HWND ToolTips() const { return toolTips_; }

   protected:
    // Creates the window and its controls hidden, then runs OnLoad; false when the system
    // refuses the window.
    bool Create(const FormSpec& spec);
    void SetOuterTopTwips(float twips);
    void SetOuterLeftTwips(float twips);

    // The form's handlers. Each runs at the window procedure's edge.
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    // Key preview: a key code or character set to 0 is used up.
    virtual void OnKeyDown(int16_t& /*keyCode*/, int16_t /*shift*/) {}
    virtual void OnKeyPress(int16_t& /*keyAscii*/) {}
    // The window itself got the focus: no control holds it.
    virtual void OnFormFocus() {}
    virtual void OnClick(const FormControl& /*button*/) {}
    virtual void OnControlFocus(FormControl& /*control*/) {}
    // A pointer button went down or up over a control; x and y in twips.
    virtual void OnMouse(FormControl& /*control*/, bool /*down*/, int16_t /*button*/, int16_t /*shift*/, float /*x*/,
                         float /*y*/) {}

   private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlMessage(FormControl& control, UINT message, WPARAM wParam, LPARAM lParam);

    int PixelsX(int32_t twips) const;
    int PixelsY(int32_t twips) const;
    void CreateControls(std::span<const ControlLayout> layout);
    void PlaceTransparentLabels(std::span<const ControlLayout> layout);
    void CreateToolTips();
    // Key preview and navigation; true when the key is used up.
    bool PreviewKeyDown(WPARAM key, LPARAM keyData);
    bool PreviewChar(WPARAM& character);
    void ClickButton(const FormControl& button);
    void TakeDroppedFile(HDROP drop);
    void ControlGotFocus(FormControl& control);
    void ControlMouse(FormControl& control, UINT message, WPARAM wParam, LPARAM lParam);
    void RestoreFocus();
    void RepaintLabelsOver(const FormControl& painted);
    LRESULT ControlColor(HDC dc, HWND control);
    HBRUSH BrushFor(uint32_t color);
    void DestroyResources();

    HWND hwnd_ = nullptr;
    std::vector<FormControl> controls_;
    FormControl* guidanceLine_ = nullptr;
    FormControl* cancelButton_ = nullptr;
    FormControl* fileBox_ = nullptr;
    double twipsPerPixelX_ = 15;
    double twipsPerPixelY_ = 15;
    HFONT boxFont_ = nullptr;
    HFONT defaultFont_ = nullptr;
    HWND toolTips_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::map<COLORREF, HBRUSH> brushes_;
    bool unloading_ = false;
};

// The loaded window that is the active window of this thread, or none.
FormWindow* ActiveForm();
// The program's loaded window, shown or hidden, or none: the owner of every message box.
HWND LoadedFormWindow();
