#include "ui/FieldMessages.h"

#include <gtest/gtest.h>

using ui::FieldMessage;
using ui::GuideHint;

TEST(GuideHint, FollowsTheTypeName) {
    struct Case {
        const char* typeName;
        int32_t maxLength;
        const char* hint;
    };
    const Case cases[] = {
        {"TextBox", 250, "を ２５０桁以内で入力してください。"},
        {"TextBox", 2, "を ２桁以内で入力してください。"},
        {"TextBox", 0, "を ０桁以内で入力してください。"},
        {"ComboBox", 5, "を入力してください。"},
        {"ListBox", 5, "から選択してください。\u3000\uFF08移動\uFF1A\u2191\u2193\uFF09"},
        {"OptionButton", 5, "を選択します。\u3000\uFF08移動\uFF1A\u2191\u2193\uFF09"},
        {"CommandButton", 5, ""},
        {"Label", 5, ""},
        {"textbox", 5, ""},  // type names compare case-sensitively
    };
    for (const Case& c : cases) EXPECT_EQ(ui::GuideHint(c.typeName, c.maxLength), c.hint) << c.typeName;
}

TEST(FieldMessage, TextsAroundTheTooltipForEachCode) {
    struct Case {
        int32_t code;
        const char* bound;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {1, "0", "", "は\"必ず\"入力してください。"},
        {2, "0", "", "は\"数字\"で入力してください。"},
        {3, "0", "", "は\"不正\"な日付です\uFF61"},
        {4, "0", "", "は\"未来\"の日付のため入力できません\uFF61"},
        {5, "0", "", "は\"リスト\"の中より選択してください。"},
        {6, "0", "同じ", "が存在します。"},
        {7, "0", "", "が存在しません。"},
        {8, "0", "", "が変更されています。"},
        {10, "1", "", "は\"\uFF11以上\"で入力してください。"},
        {11, "18", "", "は\"\uFF11\uFF18以下\"で入力してください。"},
        {11, "100000", "", "は\"１０００００以下\"で入力してください。"},
        {12, "42", "", "の合計が等しくありません。\uFF08合計\uFF1A４２\uFF09"},
        {20, "0", "", "は\"整数\"で入力してください。"},
        {9, "0", "", ""},
        {13, "0", "", ""},
        {21, "0", "", ""},
        {99, "0", "", ""},
        {0, "0", "", ""},
        {-1, "0", "", ""},
    };
    for (const Case& c : cases) {
        const auto text = ui::FieldMessage(c.code, c.bound);
        EXPECT_EQ(text.Before, c.before) << c.code;
        EXPECT_EQ(text.After, c.after) << c.code;
    }
}
