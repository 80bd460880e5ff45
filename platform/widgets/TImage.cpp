#include "TImage.h"

#include "TReader.h"
#include "Resources.h"
#include "BmpReader.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// The picture as Qt can draw it. The bitmap's rows run bottom-up, so a view of its storage is
// upside down; mirroring it makes the top-down copy Qt draws.
QImage ToQImage(const TBitmap& bitmap)
{
    const TPixelView pixels = bitmap.Pixels();
    if (pixels.Width() == 0 || pixels.Height() == 0)
        return {};
    const bool indexed = pixels.Format() == pf8bit;
    QImage view(pixels.Bits(), pixels.Width(), pixels.Height(), static_cast<qsizetype>(pixels.Stride()),
                indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (indexed) {
        QList<QRgb> colors;
        colors.reserve(256);
        for (int i = 0; i < 256; ++i) {
            const TColor color = bitmap.PaletteColor(i);
            colors.push_back(qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
        }
        view.setColorTable(colors);
    }
    return view.mirrored(false, true);
}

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

}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget, false)
{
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

void TImage::Convert()
{
    Widget(*this)->Show(ToQImage(*picture_.Bitmap()));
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
