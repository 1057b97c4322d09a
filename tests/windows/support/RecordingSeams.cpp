/*
 * Replaces app::Seams() with lambdas that append a line to run_test::effects for each effect
 * instead of acting, and puts back the saved seams and file functions when the object ends. The
 * tests set commandLine before a run and read effects and shownRequest after it; the constructor
 * empties effects and shownRequest so each test starts clean. The initializer entries are
 * positional, so their order must follow the fields of app::RunSeams.
 */
#include "support/RecordingSeams.h"

#include "settings/RunRequest.h"
#include "ui/MainDialog_win.h"

namespace run_test {

std::vector<std::string> effects;
std::wstring commandLine;
settings::RunRequest shownRequest;

namespace {

// Only digits, first and step are reset to the defaults, in place of options read from a
// Zorvek.ini; the other fields keep what the run set.
void DefaultOptions(settings::RunRequest& options) {
    const settings::RunRequest defaults;
    options.digits = defaults.digits;
    options.first = defaults.first;
    options.step = defaults.step;
}

// Points into the global string, so the run sees whatever the test stored there.
LPWSTR WINAPI RecordedCommandLine() { return commandLine.data(); }

void RecordReport(const base::ErrorRecord& record) {
    effects.push_back("ReportError " + std::to_string(record.Number));
}

}  // namespace

RecordingSeams::RecordingSeams(bool showErrorBox) : savedEffects_(app::Seams()), savedFileApi_(files::FileApi()) {
    app::Seams() = {
        DefaultOptions,
        RecordedCommandLine,
        [](const settings::RunRequest& request) {
            shownRequest = request;
            effects.push_back("ShowWindow");
        },
        [](ui::WindowReason reason) {
            effects.push_back(reason == ui::WindowReason::UnusablePath ? "Reason path" : "Reason digits");
        },
        [] { effects.push_back("DigitCountMessage"); },
        [](const std::string& text) { effects.push_back("Notice " + text); },
        [](const std::string& text) { effects.push_back("Warning " + text); },
        showErrorBox ? [](const base::ErrorRecord& record) {
            // Records first, so the entry is in effects even while the real error box is up.
            RecordReport(record);
            ui::ReportError(record);
        }
                     : RecordReport,
        [](uint8_t key) { effects.push_back("PressKey " + std::to_string(key)); },
        [] { effects.push_back("EndProcess"); },
        [] { effects.push_back("CloseWindow"); },
    };
    effects.clear();
    shownRequest = {};
}

RecordingSeams::~RecordingSeams() {
    app::Seams() = savedEffects_;
    // The file functions come back too, so a test that swaps them while the seams are in place
    // leaves no change behind.
    files::FileApi() = savedFileApi_;
}

}  // namespace run_test
