#include "ui/MainForm_win.h"

#include <algorithm>
#include <string>

#include "base/ErrorRecord.h"
#include "base/FixedPoint.h"
#include "files/TargetCheck_win.h"
#include "platform/Locale_win.h"
#include "settings/OptionValues.h"
#include "settings/ProgramRunSettings.h"
#include "ui/EditBehaviour_win.h"
#include "ui/FieldChecks.h"
#include "ui/FormIcon.h"
#include "ui/Placement.h"
#include "ui/ToolApiText_win.h"

namespace {

constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyDelete = 46;
static_assert(kKeyEnter == VK_RETURN && kKeyDelete == VK_DELETE);
static_assert(kShiftJisCharset == SHIFTJIS_CHARSET);

constexpr int16_t kShiftKey = 1;

const FormSpec kMainFormSpec{
    .ClassName = L"ZorvekMainForm",
    .Title = kMainFormTitle,
    .ClientWidth = kMainFormClientWidth,
    .ClientHeight = kMainFormClientHeight,
    .Layout = MainFormLayout(),
    .IconResource = kFormIconResource,
    .FontFace = kBoxFontFace,
    .BoxFontCentiPoints = kBoxFontCentiPoints,
    .BoxFontBold = true,
    .DefaultFontCentiPoints = 900,
    .Charset = kShiftJisCharset,
};

MainForm* mainForm = nullptr;

}  // namespace

MainForm* TheMainForm() { return mainForm; }

void ShowMainForm(const MainFormCommands& commands) {
    if (mainForm == nullptr) mainForm = new MainForm;  // lives as long as the process
    mainForm->SetCommands(commands);
    if (!mainForm->IsLoaded() && !mainForm->Load()) {
        // Only a system out of window resources refuses a window.
        throw RaisedError({kErrOutOfMemory,
                           kAppName,
                           "ウィンドウを開けません。ほかのプログラムを終了してから、もう一度実行してください。",
                           {},
                           0});
    }
    mainForm->Show();
}

void ShowReasonInMainForm(WindowReason reason) {
    if (mainForm != nullptr && mainForm->IsLoaded()) AtHandlerEdge([reason] { mainForm->ShowReason(reason); });
}

bool MainForm::Load() {
    if (IsLoaded()) return true;
    settings_ = ProgramRunSettings();
    return Create(kMainFormSpec);
}

// ---- Handlers ----

void MainForm::Form_Initialize() {
    for (const char* name : {"txtLen", "txtStart", "txtPitch"}) {
        if (const FormControl* box = Control(name)) ToolApiText::SetNumberOnly(box->hWnd);
    }
    ToolApiText::SetFormTextMargins(*this);
    CenterOverForeground();
    const std::string separator = UserNumberFormatUtf8().DecimalSeparator;
    if (FormControl* box = Control("txtFile")) SetControlText(*box, settings_.TargetFile);
    if (FormControl* box = Control("txtLen")) SetControlText(*box, std::to_string(settings_.NumLen));
    if (FormControl* box = Control("txtStart")) SetControlText(*box, FixedPointText(settings_.NumStart, separator));
    if (FormControl* box = Control("txtPitch")) SetControlText(*box, FixedPointText(settings_.NumPitch, separator));
    // A window opened for a mode offers only that mode's button.
    const FormControl* disabled = nullptr;
    if (settings_.RunMode == mainProc::RunSettings::Mode::Add) {
        disabled = Control("cmdFunc", static_cast<int16_t>(FuncButton::RemoveNumbers));
    } else if (settings_.RunMode == mainProc::RunSettings::Mode::Remove) {
        disabled = Control("cmdFunc", static_cast<int16_t>(FuncButton::AddNumbers));
    }
    if (disabled != nullptr) EnableWindow(disabled->hWnd, FALSE);
}

// The client size is centred while the outer edges are set, so the window sits lower and
// further right than exact centring by half its title bar and frame.
void MainForm::CenterOverForeground() {
    const HWND window = hWnd();
    const HWND front = GetForegroundWindow();
    if (front == window) return;
    if (front == FindWindowA(nullptr, "Program Manager")) return;
    if (front == FindWindowA("Shell_TrayWnd", nullptr)) return;
    // No window in front, or a minimised one (parked far off the screen): keep the default
    // position rather than centre on nothing.
    if (front == nullptr || IsIconic(front)) return;
    RECT frontRect;
    if (!GetWindowRect(front, &frontRect)) return;
    RECT first;
    GetWindowRect(window, &first);
    RECT client;
    GetClientRect(window, &client);
    const OuterEdgesTwips edges = CentredOver({frontRect.left, frontRect.top, frontRect.right, frontRect.bottom},
                                              client.right, client.bottom, TwipsPerPixelX(), TwipsPerPixelY());
    SetOuterTopTwips(edges.Top);
    SetOuterLeftTwips(edges.Left);
    // Partly off the screen is accepted; wholly off every screen would leave the user no
    // window at all, so it goes back to where the system put it.
    RECT placed;
    GetWindowRect(window, &placed);
    if (MonitorFromRect(&placed, MONITOR_DEFAULTTONULL) == nullptr) {
        SetWindowPos(window, nullptr, first.left, first.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainForm::Form_Unload(int16_t& /*Cancel*/) { subBase::UnloadAllForms(); }

// Cancel is not honoured: unloading always goes on.
void MainForm::OnUnload() {
    int16_t cancel = 0;
    Form_Unload(cancel);
}

// Key preview: sees every key-down (virtual-key code) before the focused control. The key
// code is left as it is, so the key always goes on to the control.
void MainForm::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    FormControl* active = ActiveControl();
    if (active == nullptr) return;
    if (KeyCode == kKeyDelete) {
        // Shift+Delete without a selection already takes the character before the caret;
        // stepping back first would make it take the one before that.
        if (active->Kind == ControlKind::TextBox && (Shift & kShiftKey) == 0) StepBeforeLastCharacter(*active);
        return;
    }
    if (KeyCode != kKeyEnter) return;
    if (active->Kind == ControlKind::TextBox) TrimText(*active);
    const std::string name = active->Name;
    bool moveOn = false;
    if (name == "txtFile") {
        moveOn = CheckTargetPath();
    } else if (IsNumberField(name)) {
        const EnterOutcome outcome = NumberFieldEnter(name, ControlText(*active), UserNumberFormatUtf8());
        if (outcome.Action == EnterAction::Complain) subBase::ShowFieldError(outcome.Code, outcome.BoundText);
        moveOn = outcome.Action == EnterAction::MoveOn;
    }
    // The window moves the focus itself, as Tab does (the next field's text selected): a
    // synthesised key would stay held for the whole system and could reach another program.
    // The Enter is then used up, so that it does not click the button it has moved to.
    if (moveOn) {
        MoveFocusInTabOrder(true);
        KeyCode = 0;
    }
}

// Key preview: sees every typed character (the UTF-16 unit of WM_CHAR) before the focused
// control; a KeyAscii set to 0 swallows it. Tab and Enter never reach a box, so the
// multi-line boxes keep one line; nor does the line feed of Ctrl+Enter, which they would
// take as a line break too.
//
// A number field takes digits only. What else is typed there is refused with a message in the
// guidance line, not dropped without a word: a decimal point dropped silently would turn
// 7.25 into 725.
void MainForm::Form_KeyPress(int16_t& KeyAscii) {
    if (KeyAscii == '\t' || KeyAscii == '\r' || KeyAscii == '\n') {
        KeyAscii = 0;
        return;
    }
    const FormControl* active = ActiveControl();
    if (active == nullptr || !IsNumberField(active->Name)) return;
    const auto code = TypedCharacterComplaint(static_cast<uint16_t>(KeyAscii), UserNumberFormatUtf8().DecimalSeparator);
    if (!code) return;
    KeyAscii = 0;
    // The message selects the field's line; the caret goes back where it was, moved on by
    // what was typed meanwhile, so that the next digit replaces nothing.
    const HWND box = active->hWnd;
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const int lengthBefore = GetWindowTextLengthW(box);
    subBase::ShowFieldError(*code, kNoBound);
    if (GetFocus() != box) return;
    const int grown = GetWindowTextLengthW(box) - lengthBefore;
    if (grown == 0) {
        SendMessageW(box, EM_SETSEL, selStart, selEnd);
    } else {
        const auto caret = static_cast<WPARAM>(std::max(0, static_cast<int>(selEnd) + grown));
        SendMessageW(box, EM_SETSEL, caret, caret);
    }
}

// The window itself has the focus only when no control holds it: the focus goes on to the
// first control in tab order, as a Tab would take it.
void MainForm::Form_GotFocus() {
    DoEvents();
    if (IsLoaded() && ActiveControl() == nullptr) MoveFocusInTabOrder(true);
}

void MainForm::cmdFunc_Click(int16_t Index) {
    if (Index < static_cast<int16_t>(FuncButton::AddNumbers) || Index > static_cast<int16_t>(FuncButton::Exit)) return;
    const auto button = static_cast<FuncButton>(Index);
    if (button == FuncButton::Exit) {
        Unload();
        return;
    }
    // The messages of the checks and the boxes of a run let waiting input through; a click
    // that waited there must not start a second command inside the first.
    if (commandRunning_) return;
    commandRunning_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{commandRunning_};
    RunCommand(button);
}

void MainForm::RunCommand(FuncButton button) {
    if (button == FuncButton::SaveOptions) {
        if (!ValidateInputs()) return;
        StoreInputs();
        commands_.SaveOptions();
        return;
    }
    if (!CheckTargetPath()) return;
    settings_.RunMode =
        button == FuncButton::AddNumbers ? mainProc::RunSettings::Mode::Add : mainProc::RunSettings::Mode::Remove;
    StoreModeInProgram(settings_.RunMode);
    if (!ValidateInputs()) return;
    StoreInputs();
    Hide();
    commands_.RunConversion();
    // Back after the digit-count message or an error: what was clicked or typed while the
    // window was hidden was meant for no window of ours.
    DiscardPendingInput();
}

// Works on the text as it stands: a path typed with blanks around it is not found. The rule
// is start-up's; the window says why in its own words.
bool MainForm::CheckTargetPath() {
    const FormControl* box = Control("txtFile");
    if (box == nullptr) return false;
    using mainProc::TargetProblem;
    switch (mainProc::CheckTarget(ControlText(*box))) {
        case TargetProblem::None:
            return true;
        case TargetProblem::Empty:
            Complain(*box, kCodeEmpty, kNoBound);
            break;
        case TargetProblem::NotFound:
            Complain(*box, kCodeNotFound, kNoBound);
            break;
        case TargetProblem::Wildcard:
            ComplainComposed(*box, kComposedBefore, kWildcardAfter);
            break;
        case TargetProblem::ReadOnly:
            ComplainComposed(*box, kComposedBefore, kReadOnlyAfter);
            break;
        case TargetProblem::Folder:
            ComplainComposed(*box, kComposedBefore, kFolderAfter);
            break;
    }
    return false;
}

std::string MainForm::FieldText(std::string_view name) {
    const FormControl* box = Control(name);
    return box != nullptr ? ControlText(*box) : std::string();
}

bool MainForm::ValidateInputs() {
    for (const char* name : {"txtFile", "txtLen", "txtStart", "txtPitch"}) {
        if (FormControl* box = Control(name)) TrimText(*box);
    }
    const std::string len = FieldText("txtLen"), start = FieldText("txtStart"), pitch = FieldText("txtPitch");
    const auto complaint = NumberFieldsComplaint({len, start, pitch}, UserNumberFormatUtf8());
    if (!complaint) return true;
    if (const FormControl* field = Control(complaint->Field)) Complain(*field, complaint->Code, complaint->BoundText);
    return false;
}

void MainForm::StoreInputs() {
    const NumberFormat format = UserNumberFormatUtf8();
    if (Control("txtFile") != nullptr) settings_.TargetFile = FieldText("txtFile");
    if (Control("txtLen") != nullptr) settings_.NumLen = Int16FromText(FieldText("txtLen"), format);
    if (Control("txtStart") != nullptr) settings_.NumStart = FixedPointFromText(FieldText("txtStart"), format);
    if (Control("txtPitch") != nullptr) settings_.NumPitch = FixedPointFromText(FieldText("txtPitch"), format);
    StoreFieldsInProgram(settings_);
}

void MainForm::Complain(const FormControl& field, int32_t code, std::string_view boundText) {
    SetFocus(field.hWnd);
    subBase::ShowFieldError(code, boundText);
}

// The window is shown again after a box, or opened from the command line: the user sees at
// once what to change, and the keyboard is in that field.
void MainForm::ShowReason(WindowReason reason) {
    if (reason == WindowReason::UnusablePath) {
        CheckTargetPath();
        return;
    }
    if (const FormControl* box = Control("txtLen")) ComplainComposed(*box, {}, kDigitCountShortAfter);
}

void MainForm::ComplainComposed(const FormControl& field, std::string_view before, std::string_view ending) {
    Complain(field, kCodeComposed, kNoBound);
    // ShowFieldError wrote the tooltip into the active window's guidance line only.
    FormControl* tip = ActiveForm() == this ? GuidanceLine() : nullptr;
    if (tip == nullptr) return;
    std::string line(before);
    line += ControlText(*tip);
    line += ending;
    SetControlText(*tip, line);
}

void MainForm::DiscardPendingInput() {
    if (!IsLoaded()) return;
    MSG message;
    while (PeekMessageW(&message, hWnd(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, hWnd(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void MainForm::cmdFunc_GotFocus(int16_t /*Index*/) { subBase::ShowGuide(); }

void MainForm::txtFile_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtLen_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtStart_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}
void MainForm::txtPitch_GotFocus() {
    subBase::ShowGuide();
    ToolApiText::SelectCaretLine();
}

// A click into a box leaves the caret where it fell: the focus handler that the click
// causes finds the flag set and selects nothing.
void MainForm::txtFile_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtLen_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtStart_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtPitch_MouseDown(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = -1; }
void MainForm::txtFile_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtLen_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtStart_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }
void MainForm::txtPitch_MouseUp(int16_t, int16_t, float, float) { ToolApiText::MouseClicking = 0; }

// ---- The controls' events to their handlers ----

namespace {

struct TextBoxHandlers {
    std::string_view name;
    void (MainForm::*gotFocus)();
    void (MainForm::*mouseDown)(int16_t, int16_t, float, float);
    void (MainForm::*mouseUp)(int16_t, int16_t, float, float);
};

constexpr TextBoxHandlers kTextBoxHandlers[] = {
    {"txtFile", &MainForm::txtFile_GotFocus, &MainForm::txtFile_MouseDown, &MainForm::txtFile_MouseUp},
    {"txtLen", &MainForm::txtLen_GotFocus, &MainForm::txtLen_MouseDown, &MainForm::txtLen_MouseUp},
    {"txtStart", &MainForm::txtStart_GotFocus, &MainForm::txtStart_MouseDown, &MainForm::txtStart_MouseUp},
    {"txtPitch", &MainForm::txtPitch_GotFocus, &MainForm::txtPitch_MouseDown, &MainForm::txtPitch_MouseUp},
};

const TextBoxHandlers* HandlersOf(const FormControl& control) {
    if (control.Kind != ControlKind::TextBox) return nullptr;
    for (const TextBoxHandlers& handlers : kTextBoxHandlers) {
        if (handlers.name == control.Name) return &handlers;
    }
    return nullptr;
}

}  // namespace

void MainForm::OnClick(const FormControl& button) {
    if (button.Name == "cmdFunc") cmdFunc_Click(button.Index);
}

void MainForm::OnControlFocus(FormControl& control) {
    if (control.Kind == ControlKind::CommandButton) {
        cmdFunc_GotFocus(control.Index);
    } else if (const TextBoxHandlers* handlers = HandlersOf(control)) {
        (this->*handlers->gotFocus)();
    }
}

void MainForm::OnMouse(FormControl& control, bool down, int16_t button, int16_t shift, float x, float y) {
    const TextBoxHandlers* handlers = HandlersOf(control);
    if (handlers == nullptr) return;
    (this->*(down ? handlers->mouseDown : handlers->mouseUp))(button, shift, x, y);
}
