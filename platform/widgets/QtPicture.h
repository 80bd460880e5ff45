// A bitmap as a QImage, for the window layer only: what the screen shows, the clipboard holds
// and a PNG file stores.
#pragma once

#include "TBitmap.h"

#include <QImage>

// A top-down copy of the picture: 8-bit pictures as Format_Indexed8 with their 256-entry
// palette as the colour table, 24-bit ones as Format_BGR888. Null for an empty picture.
QImage ToQImage(const TBitmap& bitmap);

// The picture reduced to `width` x `height` (each no larger than the picture's), as RGB32: each
// pixel the rounded average colour of the block of picture pixels it covers, the blocks cut at
// whole pixels so that every picture pixel counts in exactly one. Reads the bitmap's storage in
// place: no full-size copy is made. Null for an empty picture or size.
QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height);
