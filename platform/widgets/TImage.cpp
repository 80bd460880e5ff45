#include "TImage.h"

#include "AccessibleFactory.h"
#include "BmpReader.h"
#include "QtPicture.h"
#include "Resources.h"
#include "TReader.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Draws the image's picture as the screen shows it. The shown picture (the bitmap's copy, or its
// reduction) is made at the first paint after a change of the picture or of the area it is shown
// at, once however many changes come before that paint; repaint() and grab() paint, so they see
// the picture as it is.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage& image) : image_(image) {}

    // The copy shown so far is given up at once: it is made again before it is drawn.
    void PictureChanged()
    {
        stale_ = true;
        picture_ = QImage();
        update();
    }

    int Builds() const { return builds_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (stale_)
            Build();
        QPainter painter(this);
        // No smoothing: where the screen scales, each picture pixel stays a hard-edged block.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area_, picture_);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!image_.OnContextPopup) {
            event->ignore();
            return;
        }
        const bool mouse = event->reason() == QContextMenuEvent::Mouse;
        const QPoint at = mouse ? event->globalPos() : mapToGlobal(rect().center());
        image_.OnContextPopup(&image_, at.x(), at.y(), !mouse);
    }

private:
    void Build()
    {
        const TBitmap& bitmap = *image_.Picture()->Bitmap();
        const TShownArea area = image_.ShownArea();
        const bool reduced = image_.Fit() == TImageFit::Whole && area.width > 0 &&
                             (area.width < bitmap.Width() || area.height < bitmap.Height());
        picture_ = reduced ? ToQImageAveraged(bitmap, area.width, area.height) : ToQImage(bitmap);
        area_ = QRect(area.left, area.top, area.width, area.height);
        stale_ = false;
        ++builds_;
    }

    TImage& image_;
    QImage picture_;
    QRect area_;
    bool stale_ = true;
    int builds_ = 0;
};

ImageWidget* Widget(const TImage& image) { return static_cast<ImageWidget*>(image.Handle()); }

// Finds the picture pixel under the pointer and raises the image's pointer events. Qt hands a
// pointer event to the widget under the position rounded to whole units, so at a scale of 2 the
// lower half of the picture's bottom row and the right half of its last column go to the window:
// the window's moves and tooltip requests are watched too, and count where they fall on the
// picture.
class PointerWatch : public QObject {
public:
    explicit PointerWatch(TImage& image) : QObject(image.Handle()), image_(image)
    {
        image.Handle()->setMouseTracking(true);
        image.Handle()->installEventFilter(this);
        FollowWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* widget = image_.Handle();
        const bool onImage = watched == widget;
        if (!onImage && watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::ParentChange:
            if (onImage)
                FollowWindow();
            break;
        case QEvent::Enter:
        case QEvent::MouseMove: {
            const auto* pointer = static_cast<QSinglePointEvent*>(event);
            const QPointF at = PositionIn(*pointer);
            const std::optional<QPoint> pixel = PixelAt(at);
            if (pixel) {
                position_ = at;
                const QPoint global = pointer->globalPosition().toPoint();
                if (image_.OnPointerPixel)
                    image_.OnPointerPixel(&image_, pixel->x(), pixel->y(), global.x(), global.y());
            } else if (position_) {
                PointerLeft();
            }
            break;
        }
        case QEvent::ToolTip: {
            if (!image_.OnPointerRest)
                break;
            // The help event's position is rounded to whole units, which at a scale above 1 can
            // be the picture's first row or column while the pointer is just outside it, or the
            // next pixel while it is on the right half of one: only the last move's exact
            // position counts, and a pointer whose last move fell outside the picture gets no
            // tooltip.
            const auto* help = static_cast<QHelpEvent*>(event);
            const std::optional<QPoint> pixel = position_ ? PixelAt(*position_) : std::nullopt;
            if (pixel) {
                image_.OnPointerRest(&image_, pixel->x(), pixel->y(), help->globalPos().x(), help->globalPos().y());
                return true;
            }
            if (onImage) {
                QToolTip::hideText();
                return true;
            }
            break;
        }
        case QEvent::Leave:
            if (onImage && position_)
                PointerLeft();
            break;
        default: break;
        }
        return false;
    }

private:
    void FollowWindow()
    {
        QWidget* widget = image_.Handle();
        QWidget* window = widget->window() == widget ? nullptr : widget->window();
        if (window == window_)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window_) {
            window_->setMouseTracking(true);
            window_->installEventFilter(this);
        }
    }

    // Where a pointer event falls in the image. Qt gives a child widget its position rounded to
    // whole units, but the window its own exactly, and the image lies at whole units in the
    // window.
    QPointF PositionIn(const QSinglePointEvent& event) const
    {
        const QWidget* widget = image_.Handle();
        return event.scenePosition() - QPointF(widget->mapTo(widget->window(), QPoint(0, 0)));
    }

    // The picture pixel shown at `position` in the widget's units; none outside the area the
    // picture is drawn over.
    std::optional<QPoint> PixelAt(QPointF position) const
    {
        const TBitmap& bitmap = *image_.Picture()->Bitmap();
        const TShownArea area = image_.ShownArea();
        if (area.width <= 0 || area.height <= 0)
            return std::nullopt;
        // Floor, not rounding, keeps the right and bottom halves of a pixel in that pixel.
        const double x = std::floor((position.x() - area.left) * bitmap.Width() / area.width);
        const double y = std::floor((position.y() - area.top) * bitmap.Height() / area.height);
        if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height())
            return std::nullopt;
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }

    void PointerLeft()
    {
        position_.reset();
        if (image_.OnPointerLeave)
            image_.OnPointerLeave(&image_);
    }

    TImage& image_;
    QPointer<QWidget> window_;
    std::optional<QPointF> position_;
};

}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(*this), false), pointer_(new PointerWatch(*this))
{
    // To a screen reader the control is a picture, not an empty area.
    InstallAccessibleFactory(AccessibleWithRole<ImageWidget, QAccessible::Graphic>);
    picture_.Bitmap()->OnChange.Set([this] { PictureChanged(); });
    picture_.Bitmap()->OnFormatChanging.Set([this](const TBitmap& before, TPixelFormat to) {
        if (OnPixelFormatChanging)
            OnPixelFormatChanging(this, before, to);
    });
}

void TImage::SetAutoSize(bool on)
{
    autoSize_ = on;
    PictureChanged();
}

void TImage::ConstrainSize(int& width, int& height) const
{
    const TBitmap& bitmap = *picture_.Bitmap();
    if (autoSize_ && fit_ == TImageFit::Stretch && bitmap.Width() > 0 && bitmap.Height() > 0) {
        width = bitmap.Width();
        height = bitmap.Height();
    }
}

void TImage::SetFit(TImageFit fit)
{
    fit_ = fit;
    PictureChanged();  // stretched again, AutoSize applies again
}

TShownArea TImage::ShownArea() const
{
    const TBitmap& bitmap = *picture_.Bitmap();
    const int W = bitmap.Width(), H = bitmap.Height();
    if (W <= 0 || H <= 0 || Width() <= 0 || Height() <= 0)
        return {};
    if (fit_ == TImageFit::Stretch)
        return {0, 0, Width(), Height()};
    int width, height;
    if (W <= Width() && H <= Height()) {
        const int factor = std::min(Width() / W, Height() / H);
        width = W * factor;
        height = H * factor;
    } else {
        const double scale = std::min(static_cast<double>(Width()) / W, static_cast<double>(Height()) / H);
        width = std::clamp(static_cast<int>(std::lround(W * scale)), 1, Width());
        height = std::clamp(static_cast<int>(std::lround(H * scale)), 1, Height());
    }
    return {(Width() - width) / 2, (Height() - height) / 2, width, height};
}

void TImage::UpdateShownPicture() { Widget(*this)->PictureChanged(); }

int TImage::ShownPictureBuilds() const { return Widget(*this)->Builds(); }

void TImage::ShowPictureOnScreen()
{
    UpdateShownPicture();
    if (OnPictureChange)
        OnPictureChange(this);
}

void TImage::ApplyBounds()
{
    TControl::ApplyBounds();
    if (fit_ == TImageFit::Whole)
        UpdateShownPicture();
}

void TImage::PictureChanged()
{
    SetBounds(Left(), Top(), Width(), Height());  // AutoSize follows the picture's size
    ShowPictureOnScreen();
}

void TImage::Repaint()
{
    ShowPictureOnScreen();
    Handle()->repaint();
}

void TImage::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TImage> kProperties[] = {
        {"AutoSize", [](TImage& i, const DescValue& v, TReader& r) { i.SetAutoSize(r.Boolean(v)); }},
        {"Stretch",
         [](TImage&, const DescValue& v, TReader& r) {
             r.Enum<bool>(v, {{"True", true}});
         }},
        // The value names a BMP compiled into the program, never a file.
        {"Picture.Bitmap",
         [](TImage& i, const DescValue& v, TReader& r) { i.picture_.Assign(ReadBmp(FindResource(r.String(v)))); }},
    };
    if (!ReadPropertyFrom<TImage>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
