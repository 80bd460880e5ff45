// Keeps the last change of a picture from 24 to 8 bits: the pixels just before and just after,
// and the change's figures. Plain C++.
#pragma once

#include "ConversionFigures.h"
#include "TBitmap.h"

#include <optional>

class TConversionWatch {
public:
    // Before the picture's format changes (its OnPixelFormatChanging): a change from 24 to 8 bits
    // keeps a copy of the pixels as they are, and forgets the last conversion. When no storage is
    // there for the copy, the change goes on and is not kept.
    void FormatChanging(const TBitmap& before, TPixelFormat to);

    // After the picture changed (its OnPictureChange): a change that was announced and has left
    // the picture at 8 bits becomes the last conversion. True when it did.
    bool PictureChanged(const TBitmap& now);

    // The last conversion; none before the first. Its figures are worked out when first asked
    // for, by whoever shows them: a click that converts pays for the two copies only.
    struct TConversion {
        TBitmap before;  // 24 bits
        TBitmap after;   // 8 bits, as the change left it
        const TConversionFigures& Figures() const
        {
            if (!figures)
                figures = MeasureConversion(before.Pixels(), after.Pixels(), after.Palette());
            return *figures;
        }
        mutable std::optional<TConversionFigures> figures;
    };
    const std::optional<TConversion>& Last() const { return last_; }

private:
    std::optional<TBitmap> pending_;
    std::optional<TConversion> last_;
};
