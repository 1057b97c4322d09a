#include "ui/Placement.h"

#include <cmath>

namespace ui {

namespace {

int32_t NearestPixel(double pixels) {
    const double rounded = std::floor(pixels + 0.5);
    if (!(rounded > INT32_MIN)) return INT32_MIN;
    if (rounded > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

}  // namespace

PixelPoint CentredOver(const PixelRect& front, int32_t clientWidth, int32_t clientHeight) {
    // The differences are whole-pixel subtractions; in 64 bits they cannot overflow even for
    // rectangles at the extremes of the 32-bit range.
    const auto height = static_cast<double>(int64_t{front.Bottom} - front.Top);
    const auto width = static_cast<double>(int64_t{front.Right} - front.Left);
    return {NearestPixel(width / 2 + front.Left - clientWidth / 2.0),
            NearestPixel(height / 2 + front.Top - clientHeight / 2.0)};
}

}  // namespace ui
