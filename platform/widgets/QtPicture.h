// A bitmap as a QImage, for the window layer only: what the screen shows, the clipboard holds
// and a PNG file stores.
#pragma once

#include "TBitmap.h"

#include <QImage>

// A top-down copy of the picture: 8-bit pictures as Format_Indexed8 with their 256-entry
// palette as the colour table, 24-bit ones as Format_BGR888. Null for an empty picture.
QImage ToQImage(const TBitmap& bitmap);
