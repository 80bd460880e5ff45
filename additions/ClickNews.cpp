/*
 * Wraps a button's AroundClick, takes the list's line count and the count of user waits before the
 * click, and compares them afterwards to choose a sentence for the announcer. New lines take
 * precedence over the picture; a click that began a wait is not announced.
 */
#include "ClickNews.h"

#include "Announcer.h"
#include "ClickCost.h"
#include "TImage.h"
#include "TMemo.h"

#include <QString>

#include <cstring>
#include <optional>

namespace {

// The colour filling every row but the bottom one (a fill keeps that row), or none.
std::optional<TColor> FillColor(const TBitmap& picture)
{
    // A picture one row high has that row checked, as nothing else would be left.
    const int rows = picture.Height() > 1 ? picture.Height() - 1 : picture.Height();
    if (rows == 0 || picture.Width() == 0)
        return std::nullopt;
    const TPixelView pixels = picture.Pixels();
    const std::size_t pixel = picture.PixelFormat() == pf8bit ? 1 : 3;
    const std::uint8_t* first = pixels.Row(0);
    // Compares stored bytes, not colours: at 8 bits, two palette entries of equal colour count as
    // different.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (std::memcmp(pixels.Row(y) + x * pixel, first, pixel) != 0)
                return std::nullopt;
    return picture.PixelColor(0, 0);
}

QString FormatName(TPixelFormat format) { return QString::fromUtf8(format == pf8bit ? "8 位元調色盤" : "24 位元全彩"); }

// The sentence for a click that added `added` lines to a list now `count` long (none added: the
// picture's).
QString DescribeClick(const TBitmap& picture, int added, int count)
{
    // A list that shrank or stayed as it was gives zero or less and falls through to the picture.
    if (added > 0)
        return QString::fromUtf8("清單加入了 %1 行，現在共有 %2 行。").arg(added).arg(count);
    const QString format = FormatName(picture.PixelFormat());
    if (const std::optional<TColor> fill = FillColor(picture))
        return QString::fromUtf8("圖片已塗滿紅 %1 綠 %2 藍 %3，現為 %4。")
            .arg(GetRValue(*fill))
            .arg(GetGValue(*fill))
            .arg(GetBValue(*fill))
            .arg(format);
    return QString::fromUtf8("圖片現為 %1。").arg(format);
}

}  // namespace

TClickNews::TClickNews(TButton& button, TAnnouncer& announcer, TImage& image, TMemo* memo)
    : button_(button), inner_(button.AroundClick)
{
    // The announcer, image and memo are held by reference or pointer until the destructor puts
    // inner_ back, so they have to last that long.
    button.AroundClick = [this, &announcer, &image, memo](TButton& b, const std::function<void()>& run) {
        const int before = memo ? memo->Lines()->Count() : 0;
        const std::uint64_t waits = UserWaitsSoFar();
        if (inner_)
            inner_(b, run);
        else
            run();
        if (UserWaitsSoFar() != waits)
            return;
        const int after = memo ? memo->Lines()->Count() : 0;
        announcer.Announce(DescribeClick(*image.Picture()->Bitmap(), after - before, after));
    };
}

TClickNews::~TClickNews() { button_.AroundClick = inner_; }
