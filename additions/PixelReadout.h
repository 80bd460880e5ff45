// The picture pixel under the pointer, read out as the probes read out the top-left one.
#pragma once

#include "TBitmap.h"
#include "WindowHook.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <string>

class QSinglePointEvent;
class TImage;

// Pixel (x, y) of `bitmap`, counted from the top left, in the probes' words: at 24 bits
// "(x,y)的R=… G=… B=…", at 8 bits "(x,y)的8bitCOLOR=i " and then that palette entry's
// "R=… G=… B=…". Throws EInvalidGraphicOperation for a point outside the picture.
std::string PixelReadout(const TBitmap& bitmap, int x, int y);

// Shows PixelReadout of the pixel under the pointer as the image's tooltip once the pointer
// rests on it, and moves and rewrites it while the pointer moves on. The last pixel pointed at
// is also the image's accessible description. Both follow the picture when it changes, so they
// are right after every click. Positions are in the window's units, which are not screen pixels
// where the screen scales: at a scale of 2 the right half of picture pixel x is at x + 0.5, and
// it is still pixel x, not x + 1 as a rounded position would say.
class TPixelReadout : public QObject {
public:
    explicit TPixelReadout(TImage& image);
    ~TPixelReadout() override;

    // The picture pixel shown at `position` in the image's units; nothing outside the picture.
    std::optional<QPoint> PixelAt(QPointF position) const;

    // Follows what the image shows (its OnPictureChange).
    void PictureChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF PositionIn(const QSinglePointEvent& event) const;
    void PointAt(QPointF position, QPoint global);
    void PointerLeft();
    void ShowTip(QPoint global);
    bool TipShown() const;
    std::string Text() const;

    TImage& image_;
    TWindowHook window_;
    std::optional<QPoint> pixel_;
    std::optional<QPointF> position_;
    QPoint global_;
    QString shownTip_;
};
