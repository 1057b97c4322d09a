#include "base/EachStep.h"
#include "ui/FieldMessages.h"
#include "ui/FormWindow_win.h"
#include "ui/ToolApiText_win.h"
#include "ui/subBase_win.h"

static_assert(subBase::kGuideColor == (kSystemColor | COLOR_WINDOWTEXT));
static_assert(subBase::kMessageColor == RGB(255, 0, 0));

namespace subBase {

namespace {

FormControl* GuidanceLine() { return Need(ActiveForm()).GuidanceLine(); }

FormControl& FocusedControl() { return Need(Need(ActiveForm()).ActiveControl()); }

}  // namespace

// Each step that fails (no active window, no guidance line, no focused control) is skipped.
void ShowGuide() {
    FormControl* tip = nullptr;
    bool stop = false;
    RunEachStep([&] { tip = GuidanceLine(); }, [&] { SetForeColor(Need(tip), kGuideColor); },
                [&] { SetControlText(Need(tip), FocusedControl().ToolTipText); },
                [&] { stop = ControlText(Need(tip)).empty(); },
                [&] {
                    if (stop) return;
                    const FormControl& focused = FocusedControl();
                    const std::string hint = GuideHint(TypeName(focused.Kind), focused.MaxLength);
                    SetControlText(Need(tip), ControlText(*tip) + hint);
                });
}

// Pending events run first, so the focus handler of a field the caller has just focused
// writes its guidance before the message replaces it.
void ShowFieldError(int32_t code, std::string_view boundText) {
    RunEachStep([] { DoEvents(); }, [] { ToolApiText::SelectCaretLine(); });
    if (code <= 0) {
        ShowGuide();
        return;
    }
    FormControl* tip = nullptr;
    RunEachStep([] { SystemBeep(); }, [&] { tip = GuidanceLine(); }, [&] { SetForeColor(Need(tip), kMessageColor); },
                [&] { SetControlText(Need(tip), FocusedControl().ToolTipText); },
                [&] {
                    const FieldMessageText text = FieldMessage(code, boundText);
                    SetControlText(Need(tip), text.Before + ControlText(Need(tip)) + text.After);
                });
}

}  // namespace subBase
