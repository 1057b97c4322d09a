/*
 * Builds the UTF-8 text that follows a field's tooltip in the guidance line: a length hint, or one
 * message for each problem with its bound written in full-width characters.
 */
#include "ui/FieldMessages.h"

#include "base/Text.h"

namespace ui {

std::string GuideHint(int32_t maxLength) {
    return "を " + base::FullWidth(std::to_string(maxLength)) + "桁以内で入力してください。";
}

std::string FieldMessage(FieldProblem problem, std::string_view boundText) {
    switch (problem) {
        case FieldProblem::Empty:
            return "は\"必ず\"入力してください。";
        case FieldProblem::NotNumeric:
            return "は\"数字\"で入力してください。";
        case FieldProblem::NotFound:
            return "が存在しません。";
        case FieldProblem::BelowLower:
            return "は\"" + base::FullWidth(boundText) + "以上\"で入力してください。";
        case FieldProblem::AboveUpper:
            return "は\"" + base::FullWidth(boundText) + "以下\"で入力してください。";
        case FieldProblem::NotWhole:
            return "は\"整数\"で入力してください。";
    }
    // Reached only for a value outside the listed problems, which adds nothing to the tooltip.
    return {};
}

}  // namespace ui
