#include "ui/Placement.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ui;

TEST(CentredOver, OffsetsByHalfTheClientSizeFromTheFrontWindowsCentreToTheNearestPixel) {
    struct Case {
        ui::PixelRect front;
        int32_t clientW, clientH;
        int32_t left, top;
    };
    const Case cases[] = {
        // 400 + 100 - 175 = 325 and 300 + 100 - 92.5 = 307.5, which rounds up.
        {{100, 100, 900, 700}, 350, 185, 325, 308},
        {{100, 100, 900, 700}, 438, 231, 281, 285},  // 284.5 up
        // A window reaching past the top-left of the screen: the result is not clamped.
        {{-500, -400, 300, 200}, 350, 185, -275, -192},  // -192.5 up
        // Odd sizes halve before rounding.
        {{0, 0, 101, 51}, 350, 185, -124, -67},
    };
    for (const Case& c : cases) {
        const ui::PixelPoint corner = ui::CentredOver(c.front, c.clientW, c.clientH);
        EXPECT_EQ(corner.Left, c.left);
        EXPECT_EQ(corner.Top, c.top);
    }
}

TEST(CentredOver, ExtremeRectanglesDoNotOverflow) {
    const ui::PixelRect front{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const ui::PixelPoint corner = ui::CentredOver(front, 350, 185);
    EXPECT_EQ(corner.Left, -175);  // -0.5 - 175 rounds up
    EXPECT_EQ(corner.Top, -93);    // -0.5 - 92.5
    const ui::PixelPoint far = ui::CentredOver({INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}, 0, 0);
    EXPECT_EQ(far.Left, INT32_MAX);
}
