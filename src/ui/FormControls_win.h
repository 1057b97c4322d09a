#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/LoadedForms.h"
#include "ui/MainFormLayout.h"

// The windowing layer the handlers and helpers work on: a window's controls by name, the
// active window and its active control, a label's caption and text colour. Every control is
// a real child window of a standard class; this table only adds what Win32 does not keep.

inline constexpr uint32_t kColorButtonText = 0x80000012;  // COLOR_BTNTEXT
inline constexpr uint32_t kColorButtonFace = 0x8000000F;  // COLOR_BTNFACE
inline constexpr uint32_t kColorInfoBack = 0x80000018;    // COLOR_INFOBK

struct FormControl {
    std::string Name;
    int16_t Index = -1;  // position in a control array; -1 outside one
    ControlKind Kind{};
    std::string ToolTipText;                // UTF-8; empty: none
    int32_t MaxLength = 0;                  // text boxes: most characters the user can enter; 0: no limit
    uint32_t ForeColor = kColorButtonText;  // labels: colour value, system colour when top bit set
    uint32_t BackColor = kColorButtonFace;  // labels: background colour value
    bool Transparent = false;               // labels: no background, drawn over what lies behind
    HWND hWnd = nullptr;
};

// A top-level window with a table of controls, in tab order.
class FormWindow : public LoadedForm {
   public:
    HWND hWnd() const { return hwnd_; }
    std::span<FormControl> Controls() { return controls_; }
    FormControl* Control(std::string_view name, int16_t index = -1);
    FormControl* ControlOf(HWND control);
    // The control that has the keyboard focus, or none.
    FormControl* ActiveControl();

   protected:
    HWND hwnd_ = nullptr;
    std::vector<FormControl> controls_;
};

// After a control has painted itself, the transparent labels that lie on it paint their text
// again over the fresh background: the system does not promise to paint siblings in order.
void RepaintLabelsOver(FormWindow& form, const FormControl& painted);

// The loaded window that is the active window of this thread, or none.
FormWindow* ActiveForm();
// The program's loaded window, shown or hidden, or none: the owner of every message box.
HWND LoadedFormWindow();

std::string ControlText(const FormControl& control);
void SetControlText(FormControl& control, std::string_view text);
// Sets a label's text colour and repaints it.
void SetForeColor(FormControl& label, uint32_t color);
// A colour value as GDI paints it: a system colour by index, or the RGB value itself.
COLORREF ToColorRef(uint32_t color);

// Handles every window message that is waiting, then returns. A WM_QUIT met on the way is
// put back for the message loop.
void DoEvents();

// The default system beep. A listener, when set, hears each one (tests cannot hear Wine).
void SystemBeep();
void SetBeepListener(void (*listener)());

// A font of the face at the size in hundredths of a point for the screen's dots per inch.
// A face the system lacks is replaced by the closest font of the character set.
HFONT CreateFormFont(std::string_view face, int32_t centiPoints, bool bold, uint8_t charset, int dotsPerInch);
