// Where a window opens on its screen.
#pragma once

struct TWindowPlace {
    int left = 0;
    int top = 0;
    bool operator==(const TWindowPlace&) const = default;
};

// A rectangle of the screen in the window system's coordinates, such as the part of a screen
// that windows may use (without panels and docks).
struct TScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The top-left corner for a window of outer size width x height that is designed to open at
// `designed`: the designed place when the window lies within `area` there; otherwise moved
// along each axis as little as needed to lie within it, and against the area's left or top edge
// along an axis on which the window is larger than the area.
TWindowPlace PlaceWindow(TWindowPlace designed, int width, int height, const TScreenArea& area);

// A size in whole pixels.
struct TSize {
    int width = 0;
    int height = 0;
};

// The device pixel ratio to open a window at, when `asked` is the ratio asked for and `window`
// the window's outer size in its own units: `asked` when the window, scaled by it, fits within
// `available` (the screen's available area in device pixels); otherwise the largest multiple of
// 0.25 below `asked` at which it fits, since quarter steps keep the picture's pixels even; never
// below 1, where the window's controls are drawn out of place, so 1 when the window fits at no
// ratio of 1 or more, and 1 for an `asked` below 1.
double ScaleToFit(double asked, TSize available, TSize window);
