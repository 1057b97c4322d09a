/*
 * Checks that FixedPointText prints a value kept in ten-thousandths with the given decimal
 * separator, with no trailing fraction zeros and no fraction at all when it is zero.
 */
#include "base/FixedPoint.h"

#include <gtest/gtest.h>

TEST(FixedPointText, WritesFractionOnlyWhenPresentWithoutTrailingZeros) {
    struct Case {
        // The raw count: 15'000 is 1.5, and INT64_MIN is the most negative value, which has no
        // positive int64_t of equal magnitude.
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
    for (const auto& c : cases) EXPECT_EQ(base::FixedPointText({c.tenThousandths}, c.sep), c.text) << c.tenThousandths;
}
