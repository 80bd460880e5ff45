#include "TImage.h"

#include "TReader.h"
#include "platform/base/Resources.h"
#include "platform/graphics/BmpReader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// The picture as Qt can draw it. The bitmap's rows run bottom-up, so a view of its storage is
// upside down; mirroring it makes the top-down copy Qt draws (a few microseconds).
QImage ToQImage(const TBitmap& bitmap)
{
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return {};
    const bool indexed = bitmap.PixelFormat() == pf8bit;
    const uchar* bottomRow = bitmap.ScanLine(bitmap.Height() - 1);
    QImage view(bottomRow, bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (indexed) {
        QList<QRgb> colors;
        colors.reserve(256);
        for (const TPaletteEntry& entry : bitmap.Palette())
            colors.push_back(qRgb(entry.peRed, entry.peGreen, entry.peBlue));
        view.setColorTable(colors);
    }
    return view.mirrored(false, true);
}

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage& image) : image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage picture = ToQImage(*image_.Picture()->Bitmap());
        if (picture.isNull())
            return;
        QPainter painter(this);
        // No smoothing: where the screen scales, each picture pixel stays a hard-edged block.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (image_.Stretch())
            painter.drawImage(rect(), picture);
        else
            painter.drawImage(QPoint(0, 0), picture);
    }

private:
    TImage& image_;
};

// To a screen reader the control is a picture, not an empty area.
QAccessibleInterface* ImageAccessible(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<ImageWidget*>(object))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(*this), false)
{
    static const bool factoryInstalled = (QAccessible::installFactory(ImageAccessible), true);
    (void)factoryInstalled;
    picture_.Bitmap()->OnChange.Set([this] { PictureChanged(); });
}

void TImage::SetAutoSize(bool on)
{
    autoSize_ = on;
    PictureChanged();
}

void TImage::SetStretch(bool on)
{
    stretch_ = on;
    Handle()->update();
}

void TImage::ConstrainSize(int& width, int& height) const
{
    const TBitmap& bitmap = *picture_.Bitmap();
    if (autoSize_ && bitmap.Width() > 0 && bitmap.Height() > 0) {
        width = bitmap.Width();
        height = bitmap.Height();
    }
}

void TImage::PictureChanged()
{
    SetBounds(Left(), Top(), Width(), Height());  // AutoSize follows the picture's size
    Handle()->update();
}

void TImage::Repaint()
{
    Handle()->repaint();
}

void TImage::ReadProperty(const DescProperty& property, TReader& reader)
{
    if (property.name == "AutoSize")
        SetAutoSize(reader.Boolean(property.value));
    else if (property.name == "Stretch")
        SetStretch(reader.Boolean(property.value));
    else if (property.name == "Picture.Bitmap")
        // The value names a BMP compiled into the program, never a file.
        picture_.Assign(ReadBmp(FindResource(reader.String(property.value))));
    else
        TControl::ReadProperty(property, reader);
}
