#include "WindowPlacement.h"

namespace {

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
