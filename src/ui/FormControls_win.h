#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ControlLayout.h"

// A control of a form: a real child window of a standard class, with what Win32 does not
// keep for it (its name in the form, its tooltip, a label's colours).
struct FormControl {
    std::string Name;
    int16_t Index = -1;  // position in a control array; -1 outside one
    ControlKind Kind{};
    std::string ToolTipText;                // UTF-8; empty: none
    int32_t MaxLength = 0;                  // text boxes: most characters the user can enter; 0: no limit
    ImeMode Ime = ImeMode::NoControl;       // text boxes
    uint32_t ForeColor = kColorButtonText;  // labels: colour value, system colour when top bit set
    uint32_t BackColor = kColorButtonFace;  // labels: background colour value
    bool Transparent = false;               // labels: no background, drawn over what lies behind
    HWND hWnd = nullptr;
};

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
