#include "QtPicture.h"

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
    // The bitmap's rows run bottom-up, so a view of its storage is upside down; mirroring it
    // makes the top-down copy.
    return view.mirrored(false, true);
}
