#include "ui/ErrorReportText.h"

namespace ui {

std::string ErrorReportText(const base::ErrorRecord& record) {
    // A single CR, never CR LF: the box breaks the line at it.
    constexpr char kBreak = '\r';
    std::string text = "<<< このエラーが再現できる場合、開発者に連絡してください。 >>>";
    text += kBreak;
    text += kBreak;
    text += "Error #" + std::to_string(record.Number) + "    (Source: " + record.Source + ")";
    text += kBreak;
    text += kBreak;
    text += "    " + record.Description;
    return text;
}

}  // namespace ui
