/*
 * Fits a window to a screen area by arithmetic alone: one function shifts its corner, the other
 * picks a scale.
 */
#include "WindowPlacement.h"

#include <cmath>

namespace {

// The start check comes last, so it wins: in an area from 0 to 1000, size 300 designed at 900
// moves to 700, size 1200 to 0.
int PlaceOnAxis(int designed, int size, int start, int length)
{
    int at = designed;
    if (at + size > start + length)
        at = start + length - size;
    if (at < start)  // larger than the area, or designed before its start
        at = start;
    return at;
}

}  // namespace

TWindowPlace PlaceWindow(TWindowPlace designed, int width, int height, const TScreenArea& area)
{
    return {PlaceOnAxis(designed.left, width, area.left, area.width),
            PlaceOnAxis(designed.top, height, area.top, area.height)};
}

double ScaleToFit(double asked, TSize available, TSize window)
{
    if (asked <= 1)
        return 1;
    // Qt rounds a scaled size to whole device pixels.
    auto fits = [&](double ratio) {
        return std::lround(window.width * ratio) <= available.width &&
               std::lround(window.height * ratio) <= available.height;
    };
    if (fits(asked))
        return asked;
    // Begins at the quarter strictly below asked: 1.6 tries 1.5, then 1.25, and 1.5 begins at
    // 1.25. Scale 1 is returned untested.
    for (double quarters = std::ceil(asked * 4) - 1; quarters > 4; --quarters)
        if (fits(quarters / 4))
            return quarters / 4;
    return 1;
}
