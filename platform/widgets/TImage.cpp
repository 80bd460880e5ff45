#include "TImage.h"

#include "PictureMenu.h"
#include "PixelReadout.h"
#include "QtPicture.h"
#include "TReader.h"
#include "Resources.h"
#include "BmpReader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// Draws the last picture it was given, scaled to its bounds.
class ImageWidget : public QWidget {
public:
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

private:
    QImage picture_;
};

ImageWidget* Widget(const TImage& image) { return static_cast<ImageWidget*>(image.Handle()); }

// To a screen reader the control is a picture, not an empty area.
QAccessibleInterface* ImageAccessible(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<ImageWidget*>(object))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

TImage::TImage(TComponent* owner)
    : TControl(owner, new ImageWidget, false),
      readout_(std::make_unique<TPixelReadout>(*this)),
      menu_(std::make_unique<TPictureMenu>(*this))
{
    // Qt forgets installed factories when its application object goes (a start at another scale);
    // installing one again is a no-op while it is there.
    QAccessible::installFactory(ImageAccessible);
    picture_.Bitmap()->OnChange.Set([this] { PictureChanged(); });
}

TImage::~TImage() = default;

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

void TImage::Convert()
{
    Widget(*this)->Show(ToQImage(*picture_.Bitmap()));
    readout_->PictureChanged();
}

void TImage::PictureChanged()
{
    SetBounds(Left(), Top(), Width(), Height());  // AutoSize follows the picture's size
    Convert();
}

void TImage::Repaint()
{
    Convert();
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
