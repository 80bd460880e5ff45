#include "PixelReadout.h"

#include "Format.h"
#include "TImage.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include <cmath>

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

// Where a pointer event falls in the image. Qt gives a child widget its position rounded to whole
// units, but the window its own exactly, and the image lies at whole units in the window.
QPointF TPixelReadout::PositionIn(const QSinglePointEvent& event) const
{
    const QWidget* widget = image_.Handle();
    return event.scenePosition() - QPointF(widget->mapTo(widget->window(), QPoint(0, 0)));
}

// Qt hands a pointer event to the widget under the position rounded to whole units, so at a
// scale of 2 the lower half of the picture's bottom row and the right half of its last column
// go to the window: the window's moves and tooltips count where they fall on the picture.
TPixelReadout::TPixelReadout(TImage& image)
    : image_(image), window_(*image.Handle(), *this, [](QWidget*, QWidget* window) {
          if (window)
              window->setMouseTracking(true);
      })
{
    image.Handle()->setMouseTracking(true);
    image.Handle()->installEventFilter(this);
    image.OnPictureChange = [this](TObject*) { PictureChanged(); };
}

TPixelReadout::~TPixelReadout()
{
    image_.OnPictureChange = nullptr;
}

std::optional<QPoint> TPixelReadout::PixelAt(QPointF position) const
{
    const TBitmap& bitmap = *image_.Picture()->Bitmap();
    const TShownArea area = image_.ShownArea();
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    // Floor, not rounding, keeps the right and bottom halves of a pixel in that pixel; outside
    // the area the picture is drawn over, nothing is read.
    const double x = std::floor((position.x() - area.left) * bitmap.Width() / area.width);
    const double y = std::floor((position.y() - area.top) * bitmap.Height() / area.height);
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height())
        return std::nullopt;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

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

void TPixelReadout::PointAt(QPointF position, QPoint global)
{
    const std::optional<QPoint> pixel = PixelAt(position);
    if (!pixel) {
        PointerLeft();
        return;
    }
    position_ = position;
    global_ = global;
    const bool tipShown = TipShown();
    if (pixel != pixel_) {
        pixel_ = pixel;
        image_.Handle()->setAccessibleDescription(QString::fromStdString(Text()));
    }
    if (tipShown)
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

bool TPixelReadout::eventFilter(QObject* watched, QEvent* event)
{
    const bool onImage = watched == image_.Handle();
    if (!onImage && watched != window_.Window())
        return false;
    switch (event->type()) {
    case QEvent::ParentChange:
        if (onImage)
            window_.Follow();
        break;
    case QEvent::Enter:
    case QEvent::MouseMove: {
        const auto* pointer = static_cast<QSinglePointEvent*>(event);
        const QPointF at = PositionIn(*pointer);
        if (onImage || PixelAt(at))
            PointAt(at, pointer->globalPosition().toPoint());
        else if (position_)
            PointerLeft();
        break;
    }
    case QEvent::ToolTip: {
        // The help event's position is rounded to whole units, which at a scale above 1 can be
        // the picture's first row or column while the pointer is just outside it, or the next
        // pixel while it is on the right half of one: only the last move's exact position counts,
        // and a pointer whose last move fell outside the picture gets no tooltip.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (position_ && PixelAt(*position_)) {
            ShowTip(help->globalPos());
            return true;
        }
        if (onImage) {
            QToolTip::hideText();
            return true;
        }
        break;
    }
    case QEvent::Leave:
        if (onImage)
            PointerLeft();
        break;
    default: break;
    }
    return false;
}

void TPixelReadout::PointerLeft()
{
    position_.reset();
    if (TipShown())
        QToolTip::hideText();
}
