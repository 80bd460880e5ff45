#include "ConversionWatch.h"

#include "Exceptions.h"

#include <new>

void TConversionWatch::FormatChanging(const TBitmap& before, TPixelFormat to)
{
    pending_.reset();
    if (before.PixelFormat() != pf24bit || to != pf8bit)
        return;
    // The last record goes before the copy is taken, so that it, the copy, the picture and its
    // new storage are never all held at once: a change that then fails leaves no record at all.
    last_.reset();
    try {
        pending_.emplace(before);
    } catch (const EOutOfResources&) {
        // The conversion matters more than its record.
    } catch (const std::bad_alloc&) {
    }
}

bool TConversionWatch::PictureChanged(const TBitmap& now)
{
    if (!pending_)
        return false;
    TBitmap before = std::move(*pending_);
    pending_.reset();
    // A change that failed left the picture at 24 bits.
    if (now.PixelFormat() != pf8bit || now.Width() != before.Width() || now.Height() != before.Height())
        return false;
    last_.emplace(TConversion{std::move(before), TBitmap(now), std::nullopt});
    return true;
}
