// The picture stored with the program, for the tests and the benchmarks (the program itself
// reads it through its window description). Users link the stored_picture target and resources.
#pragma once

#include "BmpReader.h"
#include "Resources.h"
#include "TBitmap.h"

// The stored picture as read from its BMP, at 24 bits; read once.
inline const TBitmap& StoredPicture()
{
    static const TBitmap picture = ReadBmp(FindResource("portrait.bmp"));
    return picture;
}
