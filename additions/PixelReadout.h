// The picture pixel under the pointer, read out as the probes read out the top-left one.
#pragma once

#include "TBitmap.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <string>

class TImage;

// Pixel (x, y) of `bitmap`, counted from the top left, in the probes' words: at 24 bits
// "(x,y)的R=… G=… B=…", at 8 bits "(x,y)的8bitCOLOR=i " and then that palette entry's
// "R=… G=… B=…". Throws EInvalidGraphicOperation for a point outside the picture.
std::string PixelReadout(const TBitmap& bitmap, int x, int y);

// Shows PixelReadout of the pixel under the pointer as the image's tooltip once the pointer
// rests on it, and moves and rewrites it while the pointer moves on. The last pixel pointed at
// is also the image's accessible description. Both follow the picture when it changes, so they
// are right after every click. It learns of the pointer and the picture through the image's
// hooks, which whoever attaches it hands on: PointerAt (OnPointerPixel), PointerRest
// (OnPointerRest), PointerLeft (OnPointerLeave) and PictureChanged (OnPictureChange).
class TPixelReadout {
public:
    explicit TPixelReadout(TImage& image);

    void PointerAt(QPoint pixel, QPoint global);
    void PointerRest(QPoint pixel, QPoint global);
    void PointerLeft();
    void PictureChanged();

private:
    void ShowTip(QPoint global);
    bool TipShown() const;
    std::string Text() const;

    TImage& image_;
    std::optional<QPoint> pixel_;
    QPoint global_;
    QString shownTip_;
};
