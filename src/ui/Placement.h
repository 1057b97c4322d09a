#pragma once
#include <cstdint>

namespace ui {

// Where the window opens, in pixels.
struct PixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct PixelPoint {
    int32_t Left = 0, Top = 0;
};

// Where the outer top-left corner of a window with the given client size goes so that its
// client-sized box is centred on the front window (so the whole window sits lower and further
// right by half its frame), rounded to the nearest pixel, halves up. Not limited to any
// screen; a result beyond 32 bits is held at the limit.
PixelPoint CentredOver(const PixelRect& front, int32_t clientWidth, int32_t clientHeight);

}  // namespace ui
