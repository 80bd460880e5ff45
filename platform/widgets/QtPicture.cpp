#include "QtPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height)
{
    const TPixelView pixels = bitmap.Pixels();
    const int W = pixels.Width(), H = pixels.Height();
    if (W == 0 || H == 0 || width <= 0 || height <= 0 || width > W || height > H)
        return {};
    // Block i covers picture columns from[i] to from[i + 1] - 1 (rows likewise): at least one each,
    // since the result is no larger than the picture.
    const auto cuts = [](int size, int parts) {
        std::vector<int> from(static_cast<std::size_t>(parts) + 1);
        for (int i = 0; i <= parts; ++i)
            from[static_cast<std::size_t>(i)] = static_cast<int>(std::int64_t{i} * size / parts);
        return from;
    };
    const std::vector<int> columns = cuts(W, width), rows = cuts(H, height);
    std::vector<int> blockOf(static_cast<std::size_t>(W));
    for (int i = 0; i < width; ++i)
        for (int x = columns[i]; x < columns[i + 1]; ++x)
            blockOf[static_cast<std::size_t>(x)] = i;
    const TPalette& palette = bitmap.Palette();
    const bool indexed = pixels.Format() == pf8bit;
    QImage reduced(width, height, QImage::Format_RGB32);
    if (reduced.isNull())
        return {};
    // Red, green and blue sums per block of the current row of blocks.
    std::vector<std::uint64_t> sums(3 * static_cast<std::size_t>(width));
    for (int j = 0; j < height; ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = rows[j]; y < rows[j + 1]; ++y) {
            const std::uint8_t* row = pixels.Row(y);
            for (int x = 0; x < W; ++x) {
                std::uint64_t* sum = &sums[3 * static_cast<std::size_t>(blockOf[static_cast<std::size_t>(x)])];
                if (indexed) {
                    const TPaletteEntry& entry = palette[row[x]];
                    sum[0] += entry.peRed;
                    sum[1] += entry.peGreen;
                    sum[2] += entry.peBlue;
                } else {
                    const std::uint8_t* pixel = row + std::ptrdiff_t{3} * x;
                    sum[0] += pixel[2];
                    sum[1] += pixel[1];
                    sum[2] += pixel[0];
                }
            }
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(j));
        const std::uint64_t blockRows = static_cast<std::uint64_t>(rows[j + 1] - rows[j]);
        for (int i = 0; i < width; ++i) {
            const std::uint64_t count = blockRows * static_cast<std::uint64_t>(columns[i + 1] - columns[i]);
            const std::uint64_t* sum = &sums[3 * static_cast<std::size_t>(i)];
            const auto average = [count](std::uint64_t total) { return static_cast<int>((total + count / 2) / count); };
            out[i] = qRgb(average(sum[0]), average(sum[1]), average(sum[2]));
        }
    }
    return reduced;
}
