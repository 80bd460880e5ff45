// TPicture: what an image control shows; here always a bitmap.
#pragma once

#include "TBitmap.h"

class TPicture {
public:
    TBitmap* Bitmap() { return &bitmap_; }
    const TBitmap* Bitmap() const { return &bitmap_; }

    // Replaces the picture with a copy of `bitmap`, and tells the bitmap's listener.
    void Assign(const TBitmap& bitmap)
    {
        bitmap_ = bitmap;
        bitmap_.OnChange();
    }

private:
    TBitmap bitmap_;
};
