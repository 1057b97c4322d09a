/*
 * Checks that a report is a fixed head line, the error number and its source, then the description
 * indented by four spaces. The parts are separated by blank lines of carriage returns alone, with
 * no line feed anywhere, even when the source and description are empty.
 */
#include "ui/ErrorReportText.h"

#include <gtest/gtest.h>

namespace {
const std::string kHead = "<<< このエラーが再現できる場合、開発者に連絡してください。 >>>";
}

TEST(ErrorReportText, LinesJoinedBySingleCarriageReturns) {
    struct Case {
        base::ErrorRecord record;
        std::string text;
    } cases[] = {
        {{53, "Zorvek", "ファイルが見つかりません。"},
         kHead + "\r\rError #53    (Source: Zorvek)\r\r    ファイルが見つかりません。"},
        {{-2147024891, "", ""}, kHead + "\r\rError #-2147024891    (Source: )\r\r    "},
    };
    for (const auto& c : cases) {
        const std::string text = ui::ErrorReportText(c.record);
        EXPECT_EQ(text, c.text) << c.record.Number;
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}
