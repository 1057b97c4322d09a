#pragma once
#include <cstdint>
#include <string_view>

#include "settings/RunSettings.h"
#include "ui/FormWindow_win.h"
#include "ui/MainFormLayout.h"
#include "ui/ShowMainForm_win.h"

// The one window of the program, on the form framework: its table is MainFormLayout, its
// handlers are named control_event. It works on a run-settings value, filled from the
// program's when it loads and stored back when a command takes the fields.
class MainForm final : public FormWindow {
   public:
    // Creates the window and its controls hidden and runs Form_Initialize; false when the
    // window cannot be created.
    bool Load();
    void SetCommands(const MainFormCommands& commands) { commands_ = commands; }

    // Handlers, named control_event.
    void Form_Initialize();
    void CenterOverForeground();
    void Form_Unload(int16_t& Cancel);
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void Form_KeyPress(int16_t& KeyAscii);
    void Form_GotFocus();
    void cmdFunc_Click(int16_t Index);
    bool CheckTargetPath();
    void ShowReason(WindowReason reason);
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

   protected:
    void OnLoad() override { Form_Initialize(); }
    void OnUnload() override;
    void OnKeyDown(int16_t& keyCode, int16_t shift) override { Form_KeyDown(keyCode, shift); }
    void OnKeyPress(int16_t& keyAscii) override { Form_KeyPress(keyAscii); }
    void OnFormFocus() override { Form_GotFocus(); }
    void OnClick(const FormControl& button) override;
    void OnControlFocus(FormControl& control) override;
    void OnMouse(FormControl& control, bool down, int16_t button, int16_t shift, float x, float y) override;

   private:
    void RunCommand(FuncButton button);
    std::string FieldText(std::string_view name);
    // Moves the focus to the field, then shows the message, which so names that field.
    void Complain(const FormControl& field, int32_t code, std::string_view boundText);
    // As Complain with no text of the code's own, then the line becomes before, the tooltip
    // and the ending.
    void ComplainComposed(const FormControl& field, std::string_view before, std::string_view ending);
    void DiscardPendingInput();

    mainProc::RunSettings settings_;
    MainFormCommands commands_;
    bool commandRunning_ = false;
};

// The program's MainForm, or none before the first ShowMainForm.
MainForm* TheMainForm();
