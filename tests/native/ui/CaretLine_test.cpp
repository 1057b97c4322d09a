#include "ui/CaretLine.h"

#include <gtest/gtest.h>

TEST(CaretLine, PositionIsTheHighHalfTruncatedTowardZero) {
    struct Case {
        int32_t packed, position;
    };
    const Case cases[] = {
        {0, 0},              // empty field
        {(1 << 16) | 1, 1},  // caret at 1, nothing selected
        {(3 << 16) | 0, 3},  // "100" selected whole
        {0x7FFF0000, 32767},
        {-1, 0},  // a floor (arithmetic shift) would give -1
        {-65536, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::PositionAfterSelection(c.packed), c.position) << c.packed;
}

TEST(CaretLine, RequestEndsOneBeforeTheNextLine) {
    EXPECT_EQ(ui::CaretLineRequest(0, -1).End, -2);  // last line: the end of the text
    EXPECT_EQ(ui::CaretLineRequest(0, -1).Start, 0);
    EXPECT_EQ(ui::CaretLineRequest(0, 4).End, 3);  // "ab" CR LF "cd": "ab" and the CR
    EXPECT_EQ(ui::CaretLineRequest(4, -1).Start, 4);
}
