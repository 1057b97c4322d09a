#pragma once
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <map>

#include "ui/FormControls_win.h"
#include "ui/ShowMainForm_win.h"

// The one window of the program. Its controls are real EDIT, BUTTON and STATIC child
// windows made from the layout table; the table of FormControl rows names them.
//
// Keys: every WM_KEYDOWN and WM_CHAR that reaches a control of the window (each control is
// subclassed) or the window itself goes first to Form_KeyDown / Form_KeyPress (key preview),
// then to the window's own dialog keys (Tab and Shift+Tab move the focus through the tab
// order, skipping labels and disabled controls; Esc clicks the exit button; Enter on a
// button clicks it), and only then to the control. This works for keys from any message
// loop, for keybd_event and for messages sent directly; the message loop must not call
// IsDialogMessage for this window. A paste into a text box takes the clipboard's first
// line only, so the multi-line boxes keep one line.
class MainForm final : public FormWindow {
   public:
    MainForm() = default;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;
    ~MainForm() override;

    // Creates the window and its controls hidden and runs Form_Initialize; false when the
    // window cannot be created.
    bool Load();
    bool IsLoaded() const { return hwnd_ != nullptr; }
    // Shows the window without an owner and returns at once.
    void Show();
    void Hide();
    // Runs Form_Unload once and destroys the window; also by the close box.
    void Unload() override;

    // Moves the focus to the next (or previous) control in tab order that can take it.
    void MoveFocusInTabOrder(bool forward);

    // Handlers, named control_event.
    void Form_Initialize();
    void CenterOverForeground();
    void Form_Unload(int16_t& Cancel);
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void Form_KeyPress(int16_t& KeyAscii);
    void Form_GotFocus();
    void cmdFunc_Click(int16_t Index);
    bool CheckTargetPath();
    bool ValidateInputs();
    void StoreInputs();
    void cmdFunc_GotFocus(int16_t Index);
    void txtFile_GotFocus();
    void txtLen_GotFocus();
    void txtStart_GotFocus();
    void txtPitch_GotFocus();
    void txtFile_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void txtLen_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void txtStart_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void txtPitch_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void txtFile_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void txtLen_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void txtStart_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void txtPitch_MouseUp(int16_t Button, int16_t Shift, float X, float Y);

    double TwipsPerPixelX() const { return twipsPerPixelX_; }
    double TwipsPerPixelY() const { return twipsPerPixelY_; }
    HWND ToolTips() const { return toolTips_; }

   private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void CreateToolTips();
    int PixelsX(int32_t twips) const;
    int PixelsY(int32_t twips) const;
    void SetOuterTopTwips(float twips);
    void SetOuterLeftTwips(float twips);

    // Key preview and navigation; true when the key is used up.
    bool PreviewKeyDown(WPARAM key, LPARAM keyData);
    bool PreviewChar(WPARAM& character);
    void ClickButton(const FormControl& button);
    // Moves the focus to the field, then shows the message, which so names that field.
    void Complain(const FormControl& field, int32_t code, std::string_view boundText);
    // As Complain with no text of the code's own, then "指定された", the tooltip and the ending.
    void ComplainComposed(const FormControl& field, std::string_view ending);
    void TrimText(FormControl& box);
    void StepBeforeLastCharacter(const FormControl& box);
    void PasteFirstLine(const FormControl& box);
    void TakeDroppedFile(HDROP drop);
    void DiscardPendingInput();
    void ControlGotFocus(FormControl& control);
    void ControlMouse(FormControl& control, UINT message, WPARAM wParam, LPARAM lParam);
    void RestoreFocus();
    LRESULT ControlColor(HDC dc, HWND control);
    HBRUSH BrushFor(uint32_t color);
    void DestroyResources();

    double twipsPerPixelX_ = 15;
    double twipsPerPixelY_ = 15;
    HFONT boxFont_ = nullptr;
    HFONT defaultFont_ = nullptr;
    HWND toolTips_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::map<COLORREF, HBRUSH> brushes_;
    bool unloading_ = false;
    bool commandRunning_ = false;
};

// The program's MainForm, or none before the first ShowMainForm.
MainForm* TheMainForm();
