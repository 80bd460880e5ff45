#include "TImage.h"

#include "AccessibleFactory.h"
#include "QtPicture.h"
#include "TReader.h"
#include "Resources.h"
#include "BmpReader.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QRect>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// Draws the last picture it was given over the area it was given.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage& image) : image_(image) {}

    void Show(QImage picture, QRect area)
    {
        picture_ = std::move(picture);
        area_ = area;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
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
    TImage& image_;
    QImage picture_;
    QRect area_;
};

ImageWidget* Widget(const TImage& image) { return static_cast<ImageWidget*>(image.Handle()); }

}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(*this), false)
{
    // To a screen reader the control is a picture, not an empty area.
    InstallAccessibleFactory(AccessibleWithRole<ImageWidget, QAccessible::Graphic>);
    picture_.Bitmap()->OnChange.Set([this] { PictureChanged(); });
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

void TImage::UpdateShownPicture()
{
    const TBitmap& bitmap = *picture_.Bitmap();
    const TShownArea area = ShownArea();
    const bool reduced = fit_ == TImageFit::Whole && area.width > 0 &&
                         (area.width < bitmap.Width() || area.height < bitmap.Height());
    Widget(*this)->Show(reduced ? ToQImageAveraged(bitmap, area.width, area.height) : ToQImage(bitmap),
                        QRect(area.left, area.top, area.width, area.height));
}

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
        {"Stretch", [](TImage&, const DescValue& v, TReader& r) { r.Enum<bool>(v, {{"True", true}}); }},
        // The value names a BMP compiled into the program, never a file.
        {"Picture.Bitmap", [](TImage& i, const DescValue& v, TReader& r) {
             i.picture_.Assign(ReadBmp(FindResource(r.String(v))));
         }},
    };
    if (!ReadPropertyFrom<TImage>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
