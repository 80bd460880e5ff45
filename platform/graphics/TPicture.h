// TPicture: what an image control shows; here always a bitmap.
#pragma once

#include "TBitmap.h"

#include <utility>

class TPicture {
public:
    TBitmap* Bitmap() { return &bitmap_; }
    const TBitmap* Bitmap() const { return &bitmap_; }

    // Replaces the picture with `bitmap` (moved in when the caller gives it up, copied when
    // not), and tells the bitmap's listener.
    void Assign(TBitmap bitmap)
    {
        bitmap_ = std::move(bitmap);
        bitmap_.OnChange();
    }

private:
    TBitmap bitmap_;
};
