#pragma once
#include <cstdint>

// Window placement arithmetic in pixels and twips (1/1440 inch).
struct PixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct OuterEdgesTwips {
    float Top = 0;
    float Left = 0;
};

// Where the outer top and left edges of a window with the given client size go so that
// its client-sized box is centred on the front window (so the whole window sits lower
// and further right by half its frame). Not limited to any screen.
OuterEdgesTwips CentredOver(const PixelRect& front, double clientWidthPx, double clientHeightPx, double twipsPerPixelX,
                            double twipsPerPixelY);

// 1440 / dots per inch: 15 at 96 dpi.
double TwipsPerPixel(int dotsPerInch);

// Twips to whole pixels, rounded to the nearest pixel (halves up).
int32_t TwipsToPixels(double twips, double twipsPerPixel);
