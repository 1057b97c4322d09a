#pragma once

namespace ui {

// The main window's control ids, in tab order; the field checks name the fields by them. The
// exit button is the dialog's cancel button, so Esc clicks it.
enum ControlId : int {
    IDC_EXIT = 2,  // IDCANCEL
    IDC_PATH_LABEL = 99,
    IDC_PATH,
    IDC_ADD,
    IDC_REMOVE,
    IDC_DIGITS_LABEL,
    IDC_DIGITS,
    IDC_FIRST_LABEL,
    IDC_FIRST,
    IDC_STEP_LABEL,
    IDC_STEP,
    IDC_SAVE,
    IDC_PANEL,
    IDC_GUIDANCE,
};

inline bool IsNumberField(int id) { return id == IDC_DIGITS || id == IDC_FIRST || id == IDC_STEP; }

}  // namespace ui
