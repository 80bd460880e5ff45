#include "TImage.h"

#include "AccessibleFactory.h"
#include "QtPicture.h"
#include "TReader.h"
#include "Resources.h"
#include "BmpReader.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// Draws the last picture it was given, scaled to its bounds.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage& image) : image_(image) {}

    void Show(QImage picture)
    {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // No smoothing: where the screen scales, each picture pixel stays a hard-edged block.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), picture_);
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
    if (autoSize_ && bitmap.Width() > 0 && bitmap.Height() > 0) {
        width = bitmap.Width();
        height = bitmap.Height();
    }
}

void TImage::ShowPictureOnScreen()
{
    Widget(*this)->Show(ToQImage(*picture_.Bitmap()));
    if (OnPictureChange)
        OnPictureChange(this);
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
