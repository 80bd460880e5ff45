/*
 * Draws and runs the inspector's own widgets: a magnified view of single pixels, a heat map of
 * conversion error, a bar per palette entry, a ring around the focused control and a frame over
 * the picture's cursor pixel. Pixels and sizes are pulled through callbacks at paint or input
 * time, while conversion figures are pushed in with SetFigures. Input goes back out through the
 * callbacks moved, chosen and pointed, each tested before its call. The loupe's, error map's and
 * cursor frame's setters do not call back, so an owner can pass one cursor to all three without a
 * loop.
 */
#include "InspectorParts.h"

#include "Palette.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The square root spreads out the small errors: a quarter of the largest error already lands at
// 0.5, a sixteenth at 0.25. Negative errors count as 0 and errors above the largest as 1.
double HeatPosition(double error)
{
    return std::clamp(std::sqrt(std::max(error, 0.0) / kLargestPossibleError), 0.0, 1.0);
}

// Finds the first stop at or above the error's position and mixes linearly from the stop before
// it. Position 0.125 lies halfway between the first two stops, so f is 0.5 and the colour is (44,
// 8, 55).
QColor HeatColor(double error)
{
    struct Stop {
        double at;
        int r, g, b;
    };
    static constexpr Stop kStops[] = {
        {0.0, 0, 0, 0}, {0.25, 87, 16, 110}, {0.5, 188, 55, 84}, {0.75, 249, 142, 9}, {1.0, 252, 255, 164},
    };
    const double t = HeatPosition(error);
    for (std::size_t i = 1; i < std::size(kStops); ++i) {
        if (t <= kStops[i].at) {
            const Stop& a = kStops[i - 1];
            const Stop& b = kStops[i];
            const double f = (t - a.at) / (b.at - a.at);
            const auto mix = [f](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * f)); };
            return QColor(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    // The last stop is at 1.0 and t is clamped to that, so the loop returns for every ordinary
    // number; this return gives the function a value on the remaining path.
    return QColor(kStops[4].r, kStops[4].g, kStops[4].b);
}

// The ring is a child laid over the focused widget, so it must let mouse events through and never
// take focus itself, or it would block the widget it marks. Passing this as the connection's
// context ends the connection with the ring.
TFocusRing::TFocusRing(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

// Moves the ring to `focus`, or hides it for null, for the window itself and for widgets in
// another window, such as a popup. The filter comes off the old widget first, so only one widget
// is watched at a time.
void TFocusRing::Follow(QWidget* focus)
{
    if (around_)
        around_->removeEventFilter(this);
    around_ = focus && focus != parentWidget() && parentWidget()->isAncestorOf(focus) ? focus : nullptr;
    if (!around_) {
        hide();
        return;
    }
    around_->installEventFilter(this);
    // mapTo gives the position in the window's coordinates even when the focused widget sits
    // several parents deep. The ring has exactly that widget's size, so it is drawn over its
    // outermost units.
    setGeometry(QRect(around_->mapTo(parentWidget(), QPoint(0, 0)), around_->size()));
    show();
    raise();
    update();
}

// Keeps the ring in place while the focused widget moves or changes size, and drops it when that
// widget is no longer visible. Returning false lets the widget handle the event as usual.
bool TFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == around_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Hide || event->type() == QEvent::Show))
        Follow(around_->isVisible() ? around_ : nullptr);
    return false;
}

void TFocusRing::paintEvent(QPaintEvent*)
{
    constexpr int kRing = 2;
    QPainter painter(this);
    const QColor ring = parentWidget()->palette().color(QPalette::WindowText);
    const QRect r = rect();
    painter.fillRect(r.left(), r.top(), r.width(), kRing, ring);
    // QRect's bottom() and right() name the last row and column inside, hence the + 1: at height
    // 20, bottom() is 19 and the strip fills rows 18 and 19.
    painter.fillRect(r.left(), r.bottom() - kRing + 1, r.width(), kRing, ring);
    painter.fillRect(r.left(), r.top(), kRing, r.height(), ring);
    painter.fillRect(r.right() - kRing + 1, r.top(), kRing, r.height(), ring);
}

namespace {

// The relative luminance of a colour, as WCAG defines it.
double Luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

// The contrast ratio of two luminances, in either order: 1 for equal ones, 21 for black against
// white (1.05 / 0.05).
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace

// Judges black and white each by its worst contrast with the given colours and takes the better.
// Pure red has luminance 0.2126, so black gets about 5.3 and white about 4.0, and black wins. Ties
// give black, and so does an empty list, where both stay at the starting maximum of 21.
QColor ContrastingFrameColor(const std::vector<QRgb>& under)
{
    double againstBlack = 21, againstWhite = 21;
    for (QRgb rgb : under) {
        const double l = Luminance(rgb);
        againstBlack = std::min(againstBlack, Contrast(l, 0));
        againstWhite = std::min(againstWhite, Contrast(l, 1));
    }
    return againstBlack >= againstWhite ? QColor(Qt::black) : QColor(Qt::white);
}

// --- The loupe ---

TLoupe::TLoupe(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kSide, kSide);
}

// Holds the centre inside the picture, or at (0, 0) when there is none, so callers may pass
// positions past an edge. An unchanged centre causes no repaint; new pixels under the same centre
// need an update() of their own.
void TLoupe::SetCentre(QPoint centre)
{
    const QSize size = pictureSize ? pictureSize() : QSize();
    if (size.isEmpty())
        centre = {0, 0};
    else
        centre = {std::clamp(centre.x(), 0, size.width() - 1), std::clamp(centre.y(), 0, size.height() - 1)};
    if (centre == centre_)
        return;
    centre_ = centre;
    update();
}

// Limits the zoom to the ends of kZooms but does not snap it to a level in between.
void TLoupe::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, kZooms[0], kZooms[std::size(kZooms) - 1]);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    update();
}

// Steps along kZooms, which must be in ascending order for the search to work. Steps past either
// end stop at the last level there.
void TLoupe::ZoomBy(int steps)
{
    const auto* at = std::lower_bound(std::begin(kZooms), std::end(kZooms), zoom_);
    const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(kZooms) + steps, 0, std::size(kZooms) - 1);
    SetZoom(kZooms[index]);
}

// Places any pixel relative to the centre one, including pixels outside the loupe or the picture.
// At zoom 8 the centre cell starts at kSide / 2 - 4 and its right neighbour at kSide / 2 + 4.
QRect TLoupe::CellOf(int x, int y) const
{
    // The centre pixel's cell is centred in the loupe; every zoom is even, so cells lie on whole
    // units and keep hard edges at any whole scale of the screen.
    const int left = kSide / 2 - zoom_ / 2 + (x - centre_.x()) * zoom_;
    const int top = kSide / 2 - zoom_ / 2 + (y - centre_.y()) * zoom_;
    return {left, top, zoom_, zoom_};
}

void TLoupe::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Half the side divided by the zoom, rounded up, plus one more because the centre cell
    // straddles the middle. If half the side were 100 and the zoom 8, that gives 13 + 1 = 14 cells
    // each way.
    const int reach = (kSide / 2 + zoom_ - 1) / zoom_ + 1;  // cells from the centre to past an edge
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = centre_.x() + dx, y = centre_.y() + dy;
            // No colour comes back for a position outside the picture; such cells get
            // kOutsideColor, so the picture's edge shows.
            const std::optional<QRgb> rgb = sample ? sample(x, y) : std::nullopt;
            painter.fillRect(CellOf(x, y), rgb ? QColor(*rgb) : kOutsideColor);
        }
    if (zoom_ >= 8) {
        // Lines one device pixel wide on the cells' edges, half-transparent grey: they part the
        // pixels without hiding any colour.
        QPen pen(QColor(128, 128, 128, 160));
        pen.setCosmetic(true);
        pen.setWidth(0);
        painter.setPen(pen);
        const QRect origin = CellOf(centre_.x(), centre_.y());
        // Starts left of the loupe at a whole number of cells from the centre cell, so each line
        // falls on a cell edge.
        for (int at = origin.left() - reach * zoom_; at <= kSide; at += zoom_)
            if (at > 0)
                painter.drawLine(QLineF(at, 0, at, kSide));
        for (int at = origin.top() - reach * zoom_; at <= kSide; at += zoom_)
            if (at > 0)
                painter.drawLine(QLineF(0, at, kSide, at));
    }
    // The centre's frame lies outside its cell, one unit white inside one unit black: it shows on
    // any colour and covers none of the centre pixel.
    const QRect centre = CellOf(centre_.x(), centre_.y());
    painter.setPen(Qt::NoPen);
    const auto ring = [&painter](QRect r, const QColor& color) {
        painter.fillRect(r.left(), r.top(), r.width(), 1, color);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, color);
        painter.fillRect(r.left(), r.top(), 1, r.height(), color);
        painter.fillRect(r.right(), r.top(), 1, r.height(), color);
    };
    // Growing the cell by one unit on each side puts the white ring just outside it, and growing
    // it by two puts the black ring around the white one.
    ring(centre.adjusted(-1, -1, 1, 1), Qt::white);
    ring(centre.adjusted(-2, -2, 2, 2), Qt::black);
}

// Moves are worked out without range checks, because SetCentre clamps them. With no picture the
// size is invalid and End or Page Down yields a negative position, which SetCentre turns into (0,
// 0). Zoom keys report through moved too, and unknown keys go to the base class so that a parent
// can use them.
void TLoupe::keyPressEvent(QKeyEvent* event)
{
    const QSize size = pictureSize ? pictureSize() : QSize();
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint to = centre_;
    switch (event->key()) {
    case Qt::Key_Left: to.rx() -= step; break;
    case Qt::Key_Right: to.rx() += step; break;
    case Qt::Key_Up: to.ry() -= step; break;
    case Qt::Key_Down: to.ry() += step; break;
    case Qt::Key_Home: to.setX(0); break;
    case Qt::Key_End: to.setX(size.width() - 1); break;
    case Qt::Key_PageUp: to.setY(0); break;
    case Qt::Key_PageDown: to.setY(size.height() - 1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomBy(1);
        if (moved)
            moved();
        return;
    case Qt::Key_Minus:
        ZoomBy(-1);
        if (moved)
            moved();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    SetCentre(to);
    if (moved)
        moved();
}

void TLoupe::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels send less than the 120 of a full notch, so the angle is gathered until
    // it makes a step. Three turns of 50 make 150: one step, with 30 kept for later. Division
    // truncates towards zero, so turning back works the same way.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0) {
        ZoomBy(steps);
        if (moved)
            moved();
    }
    event->accept();
}

void TLoupe::mousePressEvent(QMouseEvent* event)
{
    // A click on a cell makes that pixel the centre.
    const QRect origin = CellOf(centre_.x(), centre_.y());
    const QPointF at = event->position();
    // floor, not truncation, is needed left of and above the centre: at zoom 8 a click 3 units
    // left of the centre cell gives -0.375, which must become -1, not 0.
    const int dx = static_cast<int>(std::floor((at.x() - origin.left()) / zoom_));
    const int dy = static_cast<int>(std::floor((at.y() - origin.top()) / zoom_));
    setFocus(Qt::MouseFocusReason);
    SetCentre(centre_ + QPoint(dx, dy));
    if (moved)
        moved();
}

// --- The error map ---

namespace {
constexpr int kScaleGap = 8;
constexpr int kScaleBar = 14;
constexpr int kScaleText = 18;
constexpr int kMargin = 3;  // room for the focus ring
}  // namespace

TErrorMap::TErrorMap(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

// Colours the whole map once here, so figures that change later show only after another call. Null
// or empty figures leave no map, and only the scale is drawn.
void TErrorMap::SetFigures(const TConversionFigures* figures)
{
    figures_ = figures;
    map_ = QImage();
    if (figures && figures->width > 0 && figures->height > 0) {
        map_ = QImage(figures->width, figures->height, QImage::Format_RGB32);
        for (int y = 0; y < figures->height; ++y) {
            // Format_RGB32 stores one QRgb per pixel, and scanLine finds each row whatever its
            // padding.
            auto* line = reinterpret_cast<QRgb*>(map_.scanLine(y));
            for (int x = 0; x < figures->width; ++x)
                line[x] = HeatColor(figures->ErrorAt(x, y)).rgb();
        }
    }
    // The size hint depends on the new map, so this has to follow the map's creation.
    setFixedSize(sizeHint());
    update();
}

void TErrorMap::SetCursor(QPoint cursor)
{
    cursor_ = cursor;
    update();
}

QRect TErrorMap::MapRect() const
{
    if (map_.isNull())
        return {kMargin, kMargin, 0, 0};
    // Whole units per pixel where the picture is small enough, otherwise shrunk to fit.
    const double scale = std::min(1.0, static_cast<double>(kLargest) / std::max(map_.width(), map_.height()));
    // Truncation could lose a thin picture's short side: at scale 0.25 a side of 3 becomes 0, so
    // each side is held at 1 or more.
    return {kMargin, kMargin, std::max(1, static_cast<int>(map_.width() * scale)),
            std::max(1, static_cast<int>(map_.height() * scale))};
}

// The scale needs a fixed least width even under a narrow map or none. The extra 24 units leave
// room for the labels at its ends.
QSize TErrorMap::sizeHint() const
{
    const QRect map = MapRect();
    return {std::max(map.width(), 257) + 2 * kMargin + 24,
            map.height() + kScaleGap + kScaleBar + kScaleText + 2 * kMargin};
}

void TErrorMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect map = MapRect();
    if (!map_.isNull()) {
        painter.drawImage(map, map_);
        // The cursor, as on the picture: a frame around its pixel.
        const double sx = static_cast<double>(map.width()) / map_.width();
        const double sy = static_cast<double>(map.height()) / map_.height();
        // On a shrunken map a pixel is narrower than one unit, so the marked block is held at 1.
        // At a quarter of full size, pixel 40 lies 10 units from the map's left edge.
        const QRectF pixel(map.left() + cursor_.x() * sx, map.top() + cursor_.y() * sy, std::max(1.0, sx),
                           std::max(1.0, sy));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(pixel.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    // The colour scale, its ends and stops labelled.
    const int barTop = map.bottom() + 1 + kScaleGap;
    const int barLeft = kMargin + 12;
    const int barWidth = std::max(map.width(), 257) - 12;
    for (int i = 0; i < barWidth; ++i) {
        const double t = static_cast<double>(i) / (barWidth - 1);
        // Squaring t undoes the square root in HeatPosition, so column t gets the colour at
        // position t and the ticks below, placed by HeatPosition, meet their own colours.
        painter.fillRect(barLeft + i, barTop, 1, kScaleBar, HeatColor(t * t * kLargestPossibleError));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    for (double tick : kHeatTicks) {
        const int x = barLeft + static_cast<int>(std::lround(HeatPosition(tick) * (barWidth - 1)));
        painter.fillRect(x, barTop + kScaleBar, 1, 3, palette().color(QPalette::WindowText));
        // The comparison is exact: the short label appears only for a tick that is this very
        // constant.
        const QString label = tick == kLargestPossibleError ? QStringLiteral("441.7") : QString::number(tick);
        const int w = metrics.horizontalAdvance(label);
        // Centres the label under its tick but moves it inward where it would run off the widget.
        painter.drawText(std::clamp(x - w / 2, 0, width() - w), barTop + kScaleBar + 3 + metrics.ascent(), label);
    }
}

void TErrorMap::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QRect map = MapRect();
    if (map_.isNull() || !map.contains(event->position().toPoint()))
        return;
    // Scales the click back from the map's drawn size to picture pixels. The containment test used
    // a rounded point, so a click a fraction outside the edge can pass it and give -1, which the
    // clamp below corrects. The frame itself moves only when SetCursor is called.
    const int x = static_cast<int>((event->position().x() - map.left()) * map_.width() / map.width());
    const int y = static_cast<int>((event->position().y() - map.top()) * map_.height() / map.height());
    if (chosen)
        chosen({std::clamp(x, 0, map_.width() - 1), std::clamp(y, 0, map_.height() - 1)});
}

// --- The histogram ---

TPaletteHistogram::TPaletteHistogram(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is held, and hovering would
    // choose nothing.
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize TPaletteHistogram::sizeHint() const
{
    return {kAxis + 256 * kBar + 2 * kMargin, kBarsHeight + kStrip + 2 * kMargin + 20};
}

// Keeps the pointer and reads it at each paint, so the figures must live until they are replaced;
// null shows every count as 0. The chosen entry is reported again because its count may have
// changed.
void TPaletteHistogram::SetFigures(const TConversionFigures* figures)
{
    figures_ = figures;
    update();
    if (chosen_ >= 0 && pointed)
        pointed(chosen_);
}

QRect TPaletteHistogram::BarColumn(int index) const
{
    return {kMargin + kAxis + index * kBar, kMargin, kBar, kBarsHeight};
}

// Reads both tables without a check, so the index must be 0 to 255.
QString TPaletteHistogram::BarText(int index) const
{
    const TPaletteEntry& entry = kHalftonePalette[static_cast<std::size_t>(index)];
    const long long count = figures_ ? figures_->uses[static_cast<std::size_t>(index)] : 0;
    return QString::fromUtf8("索引 %1：R=%2 G=%3 B=%4，%5 個像素")
        .arg(index)
        .arg(entry.peRed)
        .arg(entry.peGreen)
        .arg(entry.peBlue)
        .arg(count);
}

// Clamping here lets the keys step past an end: Shift+Left from entry 3 asks for -7 and gets 0.
void TPaletteHistogram::Choose(int index)
{
    index = std::clamp(index, 0, 255);
    chosen_ = index;
    update();
    if (pointed)
        pointed(index);
}

// Accepts the full column height and the colour strip, so an entry with a short bar or none can
// still be pointed at. Negative x is refused before the division, which would otherwise round
// positions just left of the bars to entry 0.
int TPaletteHistogram::IndexAt(QPoint at) const
{
    const int x = at.x() - kMargin - kAxis;
    if (x < 0 || x >= 256 * kBar || at.y() < kMargin || at.y() >= kMargin + kBarsHeight + kStrip)
        return -1;
    return x / kBar;
}

void TPaletteHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    const std::int64_t most = figures_ ? *std::max_element(figures_->uses.begin(), figures_->uses.end()) : 0;
    const int bottom = kMargin + kBarsHeight;
    // The count axis: 0 at the foot, the largest count at the head.
    painter.setPen(text);
    const QFontMetrics metrics(font());
    painter.drawText(QRect(kMargin, kMargin, kAxis - 6, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                     QString::number(most));
    painter.drawText(QRect(kMargin, bottom - metrics.height(), kAxis - 6, metrics.height()),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));
    painter.fillRect(kMargin + kAxis - 2, kMargin, 1, kBarsHeight, text);
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = kHalftonePalette[static_cast<std::size_t>(i)];
        const QColor color(e.peRed, e.peGreen, e.peBlue);
        const QRect column = BarColumn(i);
        const std::int64_t count = figures_ ? figures_->uses[static_cast<std::size_t>(i)] : 0;
        // Any use shows at least one unit, so no used entry looks unused.
        const int height =
            count == 0 || most == 0
                ? 0
                : std::max(1, static_cast<int>(static_cast<double>(count) * kBarsHeight / static_cast<double>(most)));
        painter.fillRect(column.left(), bottom - height, kBar, height, color);
        painter.fillRect(column.left(), bottom + 1, kBar, kStrip, color);
    }
    painter.fillRect(kMargin + kAxis - 2, bottom, 256 * kBar + 2, 1, text);
    if (chosen_ >= 0) {
        // The chosen entry's column framed in the text colour.
        const QRect column = BarColumn(chosen_).adjusted(-1, -1, 1, kStrip + 2);
        painter.setPen(QPen(text, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-unit pen draws the right and bottom lines one unit beyond the rectangle, so it is
        // shrunk by one to match.
        painter.drawRect(column.adjusted(0, 0, -1, -1));
    }
    painter.setPen(text);
    painter.drawText(QRect(kMargin + kAxis, bottom + kStrip + 2, 256 * kBar, 18), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("0"));
    painter.drawText(QRect(kMargin + kAxis, bottom + kStrip + 2, 256 * kBar, 18), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("255"));
}

void TPaletteHistogram::mouseMoveEvent(QMouseEvent* event)
{
    const int index = IndexAt(event->position().toPoint());
    // Moving off the bars keeps the last choice, and moving within one bar does not report it
    // again.
    if (index >= 0 && index != chosen_)
        Choose(index);
}

void TPaletteHistogram::keyPressEvent(QKeyEvent* event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    // With nothing chosen yet, either arrow starts at entry 0.
    case Qt::Key_Left: Choose(chosen_ < 0 ? 0 : chosen_ - step); break;
    case Qt::Key_Right: Choose(chosen_ < 0 ? 0 : chosen_ + step); break;
    case Qt::Key_Home: Choose(0); break;
    case Qt::Key_End: Choose(255); break;
    default: QWidget::keyPressEvent(event); break;
    }
}

bool TPaletteHistogram::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), BarText(index), this, BarColumn(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// --- The cursor on the picture ---

TCursorFrame::TCursorFrame(QWidget* picture) : QWidget(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(picture->rect());
    picture->installEventFilter(this);
    show();
    raise();
}

void TCursorFrame::SetCursor(QPoint cursor)
{
    cursor_ = cursor;
    update();
}

// Works out the cursor pixel's block grown by one unit on each side, or nothing when there is no
// picture or area. With 100 pixels shown across 200 units from left edge 5, pixel 10 fills 25 to
// 27 and the frame runs from 24 to 28.
QRectF TCursorFrame::FrameRect() const
{
    const QSize size = pictureSize ? pictureSize() : QSize();
    const QRect area = shownArea ? shownArea() : rect();
    if (size.isEmpty() || area.isEmpty())
        return {};
    // A picture shown whole may be enlarged or reduced and sit centred with a margin: the pixel's
    // block is where the shown area puts it, not a share of the whole widget.
    const double sx = static_cast<double>(area.width()) / size.width();
    const double sy = static_cast<double>(area.height()) / size.height();
    // The unit just outside the pixel's block all round.
    return QRectF(area.left() + cursor_.x() * sx - 1, area.top() + cursor_.y() * sy - 1, sx + 2, sy + 2);
}

QColor TCursorFrame::FrameColor() const
{
    // The pixels the frame lies on: the eight around the cursor.
    std::vector<QRgb> under;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && sample)
                if (const auto rgb = sample(cursor_.x() + dx, cursor_.y() + dy))
                    under.push_back(*rgb);
    return ContrastingFrameColor(under);
}

void TCursorFrame::paintEvent(QPaintEvent*)
{
    const QRectF frame = FrameRect();
    if (frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor color = FrameColor();
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1), color);
    // QRectF's bottom() and right() are the true edges, unlike QRect's, so one unit back is enough
    // here.
    painter.fillRect(QRectF(frame.left(), frame.bottom() - 1, frame.width(), 1), color);
    painter.fillRect(QRectF(frame.left(), frame.top(), 1, frame.height()), color);
    painter.fillRect(QRectF(frame.right() - 1, frame.top(), 1, frame.height()), color);
}

// Only a resize matters, since a child moves along with its parent.
bool TCursorFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}
