/*
 * Checks the texts that the ui field-message helpers build. GuideHint is checked for a length
 * limit, and FieldMessage for each field problem together with the bound it names. Each result is
 * compared with an exact expected string.
 */
#include "ui/FieldMessages.h"

#include <gtest/gtest.h>

using ui::FieldMessage;
using ui::GuideHint;

// The limit comes back in full-width digits, with every digit converted separately and no
// grouping. Zero gives a single full-width zero.
TEST(GuideHint, TellsTheMostCharactersInFullWidthDigits) {
    EXPECT_EQ(GuideHint(250), "を ２５０桁以内で入力してください。");
    EXPECT_EQ(GuideHint(2), "を ２桁以内で入力してください。");
    EXPECT_EQ(GuideHint(0), "を ０桁以内で入力してください。");
}

TEST(FieldMessage, TextAfterTheTooltipForEachProblem) {
    struct Case {
        ui::FieldProblem problem;
        const char* bound;
        const char* after;
    };
    // Only BelowLower and AboveUpper put the bound into their text. The other problems are given
    // "0", and their expected text holds no number. The six-digit bound checks that longer values
    // convert digit by digit.
    const Case cases[] = {
        {ui::FieldProblem::Empty, "0", "は\"必ず\"入力してください。"},
        {ui::FieldProblem::NotNumeric, "0", "は\"数字\"で入力してください。"},
        {ui::FieldProblem::NotFound, "0", "が存在しません。"},
        {ui::FieldProblem::BelowLower, "1", "は\"\uFF11以上\"で入力してください。"},
        {ui::FieldProblem::AboveUpper, "18", "は\"\uFF11\uFF18以下\"で入力してください。"},
        {ui::FieldProblem::AboveUpper, "100000", "は\"１０００００以下\"で入力してください。"},
        {ui::FieldProblem::NotWhole, "0", "は\"整数\"で入力してください。"},
    };
    // The problem's number is streamed into the failure message, so a failing row shows which case
    // it was.
    for (const Case& c : cases) EXPECT_EQ(FieldMessage(c.problem, c.bound), c.after) << static_cast<int>(c.problem);
}
