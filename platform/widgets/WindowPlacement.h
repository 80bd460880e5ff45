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
