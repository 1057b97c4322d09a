#include "ui/FieldMessages.h"

#include "base/Text.h"

namespace ui {

std::string GuideHint(int32_t maxLength) {
    return "を " + base::FullWidth(std::to_string(maxLength)) + "桁以内で入力してください。";
}

std::string FieldMessage(int32_t code, std::string_view boundText) {
    switch (code) {
        case 1:
            return "は\"必ず\"入力してください。";
        case 2:
            return "は\"数字\"で入力してください。";
        case 7:
            return "が存在しません。";
        case 10:
            return "は\"" + base::FullWidth(boundText) + "以上\"で入力してください。";
        case 11:
            return "は\"" + base::FullWidth(boundText) + "以下\"で入力してください。";
        case 20:  // a number with a fraction where only whole numbers are taken
            return "は\"整数\"で入力してください。";
        default:
            return {};
    }
}

}  // namespace ui
