// What the dialog does with what the user gives it: the fields filled and checked, the
// buttons' commands, the guidance line and its messages.
#include "base/FixedPoint.h"
#include "files/TargetCheck_win.h"
#include "platform/Locale_win.h"
#include "platform/WinText_win.h"
#include "platform/WindowLibraries_win.h"
#include "settings/OptionValues.h"
#include "ui/EditBoxes_win.h"
#include "ui/FieldChecks.h"
#include "ui/FieldMessages.h"
#include "ui/MainDialogLayout_win.h"
#include "ui/MainDialog_win.h"

namespace ui {

namespace {
void (*beepListener)() = nullptr;
}  // namespace

void SystemBeep() {
    MessageBeep(MB_OK);
    if (beepListener != nullptr) beepListener();
}

void SetBeepListener(void (*listener)()) { beepListener = listener; }

void MainDialog::FillFields() {
    const std::string separator = platform::UserNumberFormatUtf8().DecimalSeparator;
    SetWindowTextW(Control(IDC_PATH), platform::Utf8ToWide(request_.path).c_str());
    SetWindowTextW(Control(IDC_DIGITS), platform::Utf8ToWide(std::to_string(request_.digits)).c_str());
    SetWindowTextW(Control(IDC_FIRST), platform::Utf8ToWide(base::FixedPointText(request_.first, separator)).c_str());
    SetWindowTextW(Control(IDC_STEP), platform::Utf8ToWide(base::FixedPointText(request_.step, separator)).c_str());
    // A window opened for a mode offers only that mode's button.
    if (request_.mode == settings::RunMode::Add) EnableWindow(Control(IDC_REMOVE), FALSE);
    if (request_.mode == settings::RunMode::Remove) EnableWindow(Control(IDC_ADD), FALSE);
}

void MainDialog::OnCommand(int id, int code) {
    if (code == EN_SETFOCUS || code == BN_SETFOCUS) {
        OnControlFocus(Control(id));
        return;
    }
    // The buttons tell their focus (BS_NOTIFY), and so tell a second click soon after the first
    // as a double click: it is a click all the same.
    if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
    // Enter with no default button: the dialog manager asks for IDOK, meant for the button that
    // has the focus, if one has.
    if (id == IDOK) {
        const ControlRow* focused = RowOf(GetDlgCtrlID(GetFocus()));
        if (focused == nullptr || focused->Class != ControlClass::Button) return;
        id = focused->Id;
    }
    if (id == IDC_EXIT) {
        Destroy();
        return;
    }
    if ((id != IDC_ADD && id != IDC_REMOVE && id != IDC_SAVE) || commandRunning_) return;
    commandRunning_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{commandRunning_};
    RunCommand(id);
}

void MainDialog::OnControlFocus(HWND control) {
    lastFocus_ = control;
    const ControlRow* row = RowOf(GetDlgCtrlID(control));
    if (row == nullptr) return;
    const bool box = row->Class == ControlClass::Edit;
    // The path box starts with the input method closed; the user may open it.
    if (box && !(row->Style & ES_NUMBER)) {
        if (HIMC context = platform::WindowLibraries::ImmGetContext(control)) {
            platform::WindowLibraries::ImmSetOpenStatus(context, FALSE);
            platform::WindowLibraries::ImmReleaseContext(control, context);
        }
    }
    ShowGuide();
    // A click put the caret where the user wants it: leave it there.
    if (box && !clicking_) SelectCaretLine(control);
}

void MainDialog::RunCommand(int button) {
    if (button == IDC_SAVE) {
        if (!ValidateInputs()) return;
        StoreInputs();
        commands_.SaveOptions(request_);
        return;
    }
    if (!CheckTargetPath()) return;
    request_.mode = button == IDC_ADD ? settings::RunMode::Add : settings::RunMode::Remove;
    if (!ValidateInputs()) return;
    StoreInputs();
    Hide();
    commands_.RunConversion(request_);
    // Back after the digit-count message or an error: what was clicked or typed while the
    // window was hidden was meant for no window of ours.
    DiscardPendingInput();
}

// Works on the text as it stands: a path typed with blanks around it is not found. The rule
// is start-up's; the window says why in its own words.
bool MainDialog::CheckTargetPath() {
    switch (files::CheckTarget(FieldText(IDC_PATH))) {
        case files::TargetProblem::None:
            return true;
        case files::TargetProblem::Empty:
            Complain(IDC_PATH, FieldProblem::Empty, kNoBound);
            break;
        case files::TargetProblem::NotFound:
            Complain(IDC_PATH, FieldProblem::NotFound, kNoBound);
            break;
        case files::TargetProblem::Wildcard:
            ComplainComposed(IDC_PATH, kComposedBefore, kWildcardAfter);
            break;
        case files::TargetProblem::ReadOnly:
            ComplainComposed(IDC_PATH, kComposedBefore, kReadOnlyAfter);
            break;
        case files::TargetProblem::Folder:
            ComplainComposed(IDC_PATH, kComposedBefore, kFolderAfter);
            break;
    }
    return false;
}

std::string MainDialog::FieldText(int id) const { return platform::WideToUtf8(WindowTextOf(Control(id))); }

bool MainDialog::ValidateInputs() {
    for (int id : {IDC_PATH, IDC_DIGITS, IDC_FIRST, IDC_STEP}) TrimText(Control(id));
    const std::string digits = FieldText(IDC_DIGITS), first = FieldText(IDC_FIRST), step = FieldText(IDC_STEP);
    const auto complaint = NumberFieldsComplaint({digits, first, step}, platform::UserNumberFormatUtf8());
    if (!complaint) return true;
    Complain(complaint->Field, complaint->Problem, complaint->BoundText);
    return false;
}

void MainDialog::StoreInputs() {
    const base::NumberFormat format = platform::UserNumberFormatUtf8();
    request_.path = FieldText(IDC_PATH);
    request_.digits = settings::Int16FromText(FieldText(IDC_DIGITS), format);
    request_.first = settings::FixedPointFromText(FieldText(IDC_FIRST), format);
    request_.step = settings::FixedPointFromText(FieldText(IDC_STEP), format);
}

// Moves the focus to the field, selects its line for the correction and says what is wrong
// with it: the field's tooltip and the problem's text.
void MainDialog::Complain(int field, FieldProblem problem, std::string_view boundText) {
    ComplainComposed(field, {}, FieldMessage(problem, boundText));
}

// The window is shown again after a box, or opened from the command line: the user sees at
// once what to change, and the keyboard is in that field.
void MainDialog::ShowReason(WindowReason reason) {
    if (reason == WindowReason::UnusablePath) {
        CheckTargetPath();
        return;
    }
    ComplainComposed(IDC_DIGITS, {}, kDigitCountShortAfter);
}

// As Complain, with a line of the caller's own: before, the tooltip, the ending.
void MainDialog::ComplainComposed(int field, std::string_view before, std::string_view ending) {
    SetFocus(Control(field));
    SelectCaretLine(Control(field));
    SayInRed(field, before, ending);
}

// With a beep: the guidance line names the field, and the beep says something was refused.
void MainDialog::SayInRed(int field, std::string_view before, std::string_view ending) {
    SystemBeep();
    SetGuidance(std::string(before) + std::string(RowOf(field)->Tip) + std::string(ending), kMessageColor);
}

void MainDialog::DiscardPendingInput() {
    if (hwnd_ == nullptr) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

// The guidance line has no background of its own: what lies under it is drawn anew first, or
// the old text would stay behind the new, and the line itself last, over the fresh panel.
void MainDialog::SetGuidance(std::string_view text, uint32_t color) {
    guidanceColor_ = color;
    const HWND line = Control(IDC_GUIDANCE);
    SetWindowTextW(line, platform::Utf8ToWide(text).c_str());
    RECT area;
    GetWindowRect(line, &area);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(hwnd_, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(line, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void MainDialog::ShowGuide() {
    const HWND focused = GetFocus();
    const ControlRow* row = IsChild(hwnd_, focused) ? RowOf(GetDlgCtrlID(focused)) : nullptr;
    const bool box = row != nullptr && row->Class == ControlClass::Edit;
    SetGuidance(box ? std::string(row->Tip) + GuideHint(row->MaxLength) : std::string(), kGuideColor);
}

}  // namespace ui
