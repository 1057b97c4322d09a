#include "ui/FieldMessages.h"

#include <gtest/gtest.h>

using ui::FieldMessage;
using ui::GuideHint;

TEST(GuideHint, TellsTheMostCharactersInFullWidthDigits) {
    EXPECT_EQ(GuideHint(250), "を ２５０桁以内で入力してください。");
    EXPECT_EQ(GuideHint(2), "を ２桁以内で入力してください。");
    EXPECT_EQ(GuideHint(0), "を ０桁以内で入力してください。");
}

TEST(FieldMessage, TextAfterTheTooltipForEachCode) {
    struct Case {
        int32_t code;
        const char* bound;
        const char* after;
    };
    const Case cases[] = {
        {1, "0", "は\"必ず\"入力してください。"},
        {2, "0", "は\"数字\"で入力してください。"},
        {7, "0", "が存在しません。"},
        {10, "1", "は\"\uFF11以上\"で入力してください。"},
        {11, "18", "は\"\uFF11\uFF18以下\"で入力してください。"},
        {11, "100000", "は\"１０００００以下\"で入力してください。"},
        {20, "0", "は\"整数\"で入力してください。"},
        {99, "0", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldMessage(c.code, c.bound), c.after) << c.code;
}
