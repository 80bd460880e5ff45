#include "PixelReadout.h"

#include "Format.h"
#include "TImage.h"

#include <QToolTip>
#include <QWidget>

std::string PixelReadout(const TBitmap& bitmap, int x, int y)
{
    const TColor color = bitmap.PixelColor(x, y);  // checks the point
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (bitmap.PixelFormat() == pf24bit)
        return Format("(%d,%d)的R=%d G=%d B=%d", x, y, r, g, b);
    // Read through the pixel view, not ScanLine, so that pointing adds nothing to a click's count.
    const int index = bitmap.Pixels().Row(y)[x];
    return Format("(%d,%d)的8bitCOLOR=%d R=%d G=%d B=%d", x, y, index, r, g, b);
}

TPixelReadout::TPixelReadout(TImage& image) : image_(image) {}

std::string TPixelReadout::Text() const
{
    return pixel_ ? PixelReadout(*image_.Picture()->Bitmap(), pixel_->x(), pixel_->y()) : std::string();
}

bool TPixelReadout::TipShown() const
{
    return !shownTip_.isEmpty() && QToolTip::isVisible() && QToolTip::text() == shownTip_;
}

void TPixelReadout::ShowTip(QPoint global)
{
    shownTip_ = QString::fromStdString(Text());
    if (shownTip_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, shownTip_, image_.Handle());
}

void TPixelReadout::PointerAt(QPoint pixel, QPoint global)
{
    global_ = global;
    const bool tipShown = TipShown();
    if (pixel != pixel_) {
        pixel_ = pixel;
        image_.Handle()->setAccessibleDescription(QString::fromStdString(Text()));
    }
    if (tipShown)
        ShowTip(global);
}

void TPixelReadout::PointerRest(QPoint pixel, QPoint global)
{
    if (pixel != pixel_) {
        pixel_ = pixel;
        image_.Handle()->setAccessibleDescription(QString::fromStdString(Text()));
    }
    ShowTip(global);
}

void TPixelReadout::PictureChanged()
{
    const TBitmap& bitmap = *image_.Picture()->Bitmap();
    if (pixel_ && (pixel_->x() >= bitmap.Width() || pixel_->y() >= bitmap.Height()))
        pixel_.reset();  // a smaller picture came
    const bool tipShown = TipShown();
    image_.Handle()->setAccessibleDescription(QString::fromStdString(Text()));
    if (tipShown)
        ShowTip(global_);
}

void TPixelReadout::PointerLeft()
{
    if (TipShown())
        QToolTip::hideText();
}
