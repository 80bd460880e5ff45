// A bitmap as a QImage, for the window layer only: what the screen shows, the clipboard holds
// and a PNG file stores.
#pragma once

#include "TBitmap.h"

#include <QImage>

class TWorkerPool;

// A top-down copy of the picture: 8-bit pictures as Format_Indexed8 with their 256-entry
// palette as the colour table, 24-bit ones as Format_BGR888. Null for an empty picture.
QImage ToQImage(const TBitmap& bitmap);

// The picture reduced to `width` x `height` (each no larger than the picture's), as RGB32: each
// pixel the rounded average colour of the block of picture pixels it covers, the blocks cut at
// whole pixels so that every picture pixel counts in exactly one. Reads the bitmap's storage in
// place: no full-size copy is made. A large picture's rows of blocks are shared out over the
// conversion pool. Null for an empty picture or size, or when the result's storage cannot be had.
QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height);
// The same with every band of rows of blocks run on `pool`, however small the picture; for the
// tests.
QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height, TWorkerPool& pool);
