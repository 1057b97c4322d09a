#include "ui/FieldMessages.h"

namespace ui {

std::string GuideHint(std::string_view typeName, int32_t maxLength) {
    if (typeName == "TextBox") return "を " + base::FullWidth(std::to_string(maxLength)) + "桁以内で入力してください。";
    if (typeName == "ComboBox") return "を入力してください。";
    if (typeName == "ListBox") return "から選択してください。\u3000（移動：↑↓）";
    if (typeName == "OptionButton") return "を選択します。\u3000（移動：↑↓）";
    return {};
}

FieldMessageText FieldMessage(int32_t code, std::string_view boundText) {
    // Codes 3 and 4 end in the half-width full stop U+FF61, the others in U+3002.
    switch (code) {
        case 1:
            return {"", "は\"必ず\"入力してください。"};
        case 2:
            return {"", "は\"数字\"で入力してください。"};
        case 3:
            return {"", "は\"不正\"な日付です\uFF61"};
        case 4:
            return {"", "は\"未来\"の日付のため入力できません\uFF61"};
        case 5:
            return {"", "は\"リスト\"の中より選択してください。"};
        case 6:
            return {"同じ", "が存在します。"};
        case 7:
            return {"", "が存在しません。"};
        case 8:
            return {"", "が変更されています。"};
        case 10:
            return {"", "は\"" + base::FullWidth(boundText) + "以上\"で入力してください。"};
        case 11:
            return {"", "は\"" + base::FullWidth(boundText) + "以下\"で入力してください。"};
        case 12:
            return {"", "の合計が等しくありません。（合計：" + base::FullWidth(boundText) + "）"};
        case 20:  // a number with a fraction where only whole numbers are taken
            return {"", "は\"整数\"で入力してください。"};
        default:
            return {};
    }
}

}  // namespace ui
