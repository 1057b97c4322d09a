#include "ui/Placement.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CentredOver, OffsetsByHalfTheClientSizeFromTheFrontWindowsCentre) {
    struct Case {
        PixelRect front;
        double clientW, clientH, tx, ty;
        float top, left;
    };
    const Case cases[] = {
        // 300 + 100 - 92.5 = 307.5 px and 400 + 100 - 175 = 325 px, at 15 twips per pixel.
        {{100, 100, 900, 700}, 350, 185, 15, 15, 4612.5f, 4875.0f},
        {{100, 100, 900, 700}, 437.5, 231.25, 12, 12, 3412.5f, 3375.0f},
        // A window reaching past the top-left of the screen: the result is not clamped.
        {{-500, -400, 300, 200}, 350, 185, 15, 15, -2887.5f, -4125.0f},
        // Odd sizes halve without rounding.
        {{0, 0, 101, 51}, 350, 185, 15, 15, -1005.0f, -1867.5f},
    };
    for (const Case& c : cases) {
        const OuterEdgesTwips edges = CentredOver(c.front, c.clientW, c.clientH, c.tx, c.ty);
        EXPECT_FLOAT_EQ(edges.Top, c.top);
        EXPECT_FLOAT_EQ(edges.Left, c.left);
    }
}

TEST(CentredOver, ExtremeRectanglesDoNotOverflow) {
    const PixelRect front{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const OuterEdgesTwips edges = CentredOver(front, 350, 185, 15, 15);
    EXPECT_FLOAT_EQ(edges.Top, static_cast<float>((-0.5 - 92.5) * 15));
    EXPECT_FLOAT_EQ(edges.Left, static_cast<float>((-0.5 - 175) * 15));
}

TEST(TwipsToPixels, RoundsToTheNearestPixelHalvesUp) {
    struct Case {
        double twips, perPixel;
        int32_t pixels;
    };
    const Case cases[] = {
        {5250, 15, 350},     {2775, 15, 185},     {4612.5, 15, 308},     {4605, 15, 307},
        {-2887.5, 15, -192}, {-1867.5, 15, -124}, {5250, 12, 438},       {2775, 12, 231},
        {120, 10, 12},       {0, 15, 0},          {1e30, 15, INT32_MAX}, {-1e30, 15, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips, c.perPixel), c.pixels) << c.twips << " / " << c.perPixel;
}

TEST(TwipsPerPixel, FollowsTheScreensDotsPerInch) {
    EXPECT_DOUBLE_EQ(TwipsPerPixel(96), 15);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(120), 12);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(144), 10);
}
