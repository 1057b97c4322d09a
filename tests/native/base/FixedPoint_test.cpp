#include "base/FixedPoint.h"

#include <gtest/gtest.h>

#include "base/ErrorRecord.h"

TEST(FixedPointText, WritesFractionOnlyWhenPresentWithoutTrailingZeros) {
    struct Case {
        int64_t tenThousandths;
        const char* sep;
        const char* text;
    } cases[] = {
        {1'000'000, ".", "100"},
        {15'000, ".", "1.5"},
        {15'000, ",", "1,5"},
        {-2'500, ".", "-0.25"},
        {1, ".", "0.0001"},
        {0, ".", "0"},
        {INT64_MIN, ".", "-922337203685477.5808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedPointText({c.tenThousandths}, c.sep), c.text) << c.tenThousandths;
}

TEST(FixedPointAdd, OverflowRaisesError6) {
    EXPECT_EQ(AddFixed({INT64_MAX - 1}, {1}).TenThousandths, INT64_MAX);
    try {
        AddFixed({INT64_MAX}, {1});
        FAIL() << "no overflow";
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record().Number, kErrOverflow);
        EXPECT_EQ(error.Record().Source, "Zorvek");
    }
}
