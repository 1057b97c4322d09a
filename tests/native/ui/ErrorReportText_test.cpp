#include "ui/ErrorReportText.h"

#include <gtest/gtest.h>

namespace {
const std::string kHead = "<<< このエラーが再現できる場合、開発者に連絡してください。 >>>";
}

TEST(ErrorReportText, LinesJoinedBySingleCarriageReturns) {
    struct Case {
        ErrorRecord record;
        std::string text;
    } cases[] = {
        {{53, "Zorvek", "ファイルが見つかりません。", "", 7},
         kHead + "\r\rError #53    (Source: Zorvek)\r\r    ファイルが見つかりません。"},
        {{-2147024891, "", "", "", 0}, kHead + "\r\rError #-2147024891    (Source: )\r\r    "},
        {{6, "Zorvek", "オーバーフローしました。", "C:\\help\\z.chm", -12},
         kHead + "\r\rError #6    (Source: Zorvek)\r\r    オーバーフローしました。\r\r"
                 "Press F1 to see topic -12\r    in the file C:\\help\\z.chm"},
    };
    for (const auto& c : cases) {
        const std::string text = ui::ErrorReportText(c.record);
        EXPECT_EQ(text, c.text) << c.record.Number;
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}
