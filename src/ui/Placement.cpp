#include "ui/Placement.h"

#include <cmath>

OuterEdgesTwips CentredOver(const PixelRect& front, double clientWidthPx, double clientHeightPx, double twipsPerPixelX,
                            double twipsPerPixelY) {
    // The differences are whole-pixel subtractions; in 64 bits they cannot overflow even for
    // rectangles at the extremes of the 32-bit range.
    const auto height = static_cast<double>(int64_t{front.Bottom} - front.Top);
    const auto width = static_cast<double>(int64_t{front.Right} - front.Left);
    OuterEdgesTwips edges;
    edges.Top = static_cast<float>((height / 2 + front.Top - clientHeightPx / 2) * twipsPerPixelY);
    edges.Left = static_cast<float>((width / 2 + front.Left - clientWidthPx / 2) * twipsPerPixelX);
    return edges;
}

double TwipsPerPixel(int dotsPerInch) { return dotsPerInch > 0 ? 1440.0 / dotsPerInch : 15.0; }

int32_t TwipsToPixels(double twips, double twipsPerPixel) {
    const double pixels = std::floor(twips / twipsPerPixel + 0.5);
    if (!(pixels > INT32_MIN)) return INT32_MIN;  // also NaN
    if (pixels > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(pixels);
}
