/*
 * Shows the pixel at the cursor enlarged and described, and the differences made by the last
 * change from 24 to 8 bits. TInspector feeds the conversion watch whether or not the window is
 * open; the window is made on demand and reads the image and the watch afresh through callbacks.
 * The loupe holds the cursor position: a move goes through its centre and then ShowCursor, which
 * brings the labels, the error map and the frame on the main picture into step. ShowConversion
 * does the same for the figures.
 */
#include "Inspector.h"

#include "Format.h"
#include "InspectorParts.h"
#include "PixelReadout.h"
#include "TImage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

std::string Hex(TColor color)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

bool Inside(const TBitmap& bitmap, int x, int y)
{
    return x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height();
}

// Screen readers take the loupe, the error map and the histogram for pictures, not empty panes.
QAccessibleInterface* InspectorAccessible(const QString&, QObject* object)
{
    if (dynamic_cast<TLoupe*>(object) || dynamic_cast<TErrorMap*>(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    if (dynamic_cast<TPaletteHistogram*>(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    // Null tells Qt to go on to its other factories, so ordinary widgets keep their usual
    // accessibles.
    return nullptr;
}

QLabel* Figure(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Selectable by the keyboard, so each figure takes the focus and a screen reader reads it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow setTextInteractionFlags, which sets the label's focus policy itself:
    // TextSelectableByKeyboard gives click focus, and Tab would then pass the figure by.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

}  // namespace

// Gives an empty string when there is nothing to read: the position is outside the bitmap, or the
// view needs a conversion and none is recorded. Callers test for that. The error view builds its
// own text; the others differ in which bitmap they read.
std::string InspectorLine(const TBitmap& picture, const TConversionWatch& watch, TLoupeView view, int x, int y)
{
    const auto& last = watch.Last();
    const TBitmap* shown = &picture;
    switch (view) {
    case TLoupeView::Picture: break;
    case TLoupeView::Before:
    case TLoupeView::After:
        if (!last)
            return {};
        shown = view == TLoupeView::Before ? &last->before : &last->after;
        break;
    case TLoupeView::Error:
        if (!last || !Inside(last->before, x, y))
            return {};
        return Format("(%d,%d)的誤差=", x, y) + OneDecimal(last->Figures().ErrorAt(x, y)) + " 轉換前 " +
               Hex(last->before.PixelColor(x, y)) + " 轉換後 " + Hex(last->after.PixelColor(x, y));
    }
    if (!Inside(*shown, x, y))
        return {};
    return PixelReadout(*shown, x, y) + " " + Hex(shown->PixelColor(x, y));
}

// Parented to the main window but flagged Qt::Window, so it is a window of its own that still goes
// when the main window is destroyed. The callbacks below read the image and the watch at each
// call, so both have to outlive it.
TInspectorWindow::TInspectorWindow(QWidget* mainWindow, TImage& image, const TConversionWatch& watch)
    : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow), image_(image), watch_(watch)
{
    // A static's initialiser runs once, so the factory is installed a single time however often
    // the window is reopened.
    static const bool installed = [] {
        QAccessible::installFactory(InspectorAccessible);
        return true;
    }();
    (void)installed;
    setObjectName("Inspector");
    setWindowTitle(QString::fromUtf8("檢視器"));
    setAccessibleName(QString::fromUtf8("檢視器"));
    setAttribute(Qt::WA_DeleteOnClose);

    loupe_ = new TLoupe(this);
    loupe_->setObjectName("Loupe");
    loupe_->setAccessibleName(QString::fromUtf8("放大鏡"));
    // Gives the loupe the colour at a picture position; nullopt means there is no pixel there. The
    // view is looked up on each call, so the callback need not be replaced when the view changes.
    loupe_->sample = [this](int x, int y) -> std::optional<QRgb> {
        if (View() == TLoupeView::Error) {
            const auto& last = watch_.Last();
            if (!last || !Inside(last->before, x, y))
                return std::nullopt;
            return HeatColor(last->Figures().ErrorAt(x, y)).rgb();
        }
        const TBitmap& shown = Shown();
        if (!Inside(shown, x, y))
            return std::nullopt;
        const TColor c = shown.PixelColor(x, y);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    loupe_->pictureSize = [this] { return QSize(Shown().Width(), Shown().Height()); };
    loupe_->moved = [this] { ShowCursor(); };
    line_ = Figure(this);
    line_->setObjectName("Line");
    hex_ = Figure(this);
    hex_->setObjectName("Hex");
    zoom_ = Figure(this);
    zoom_->setObjectName("Zoom");
    view_ = new QComboBox(this);
    view_->setObjectName("View");
    view_->addItems({QString::fromUtf8("現在的圖片"), QString::fromUtf8("轉換前"), QString::fromUtf8("轉換後"),
                     QString::fromUtf8("誤差")});
    view_->setAccessibleName(QString::fromUtf8("放大鏡顯示"));
    auto* viewLabel = new QLabel(QString::fromUtf8("放大鏡顯示(&V)："), this);
    viewLabel->setBuddy(view_);
    // The views may differ in size, for instance when another picture was opened after the
    // conversion, so the centre is set again to bring it within the bitmap now shown.
    connect(view_, &QComboBox::currentIndexChanged, this, [this] {
        loupe_->SetCentre(loupe_->Centre());
        ShowCursor();
    });

    status_ = Figure(this);
    status_->setObjectName("Status");
    status_->setWordWrap(true);
    changed_ = Figure(this);
    changed_->setObjectName("Changed");
    colorsBefore_ = Figure(this);
    colorsBefore_->setObjectName("ColorsBefore");
    colorsAfter_ = Figure(this);
    colorsAfter_->setObjectName("ColorsAfter");
    meanError_ = Figure(this);
    meanError_->setObjectName("MeanError");
    largest_ = new QPushButton(this);
    largest_->setObjectName("Largest");
    connect(largest_, &QPushButton::clicked, this, [this] {
        if (const auto& last = watch_.Last())
            SetCursor({last->Figures().largestX, last->Figures().largestY});
    });
    errorMap_ = new TErrorMap(this);
    errorMap_->setObjectName("ErrorMap");
    errorMap_->setAccessibleName(QString::fromUtf8("誤差圖"));
    errorMap_->chosen = [this](QPoint pixel) { SetCursor(pixel); };
    errorText_ = Figure(this);
    errorText_->setObjectName("ErrorText");
    errorText_->setWordWrap(true);
    histogram_ = new TPaletteHistogram(this);
    histogram_->setObjectName("Histogram");
    histogram_->setAccessibleName(QString::fromUtf8("調色盤使用次數"));
    histogram_->pointed = [this](int index) {
        bar_->setText(histogram_->BarText(index));
        histogram_->setAccessibleDescription(histogram_->BarText(index));
    };
    bar_ = Figure(this);
    bar_->setObjectName("Bar");
    mostUsed_ = Figure(this);
    mostUsed_->setObjectName("MostUsed");

    auto* left = new QVBoxLayout;
    left->addWidget(loupe_);
    left->addWidget(line_);
    left->addWidget(hex_);
    left->addWidget(zoom_);
    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(viewLabel);
    viewRow->addWidget(view_, 1);
    left->addLayout(viewRow);
    left->addStretch(1);

    auto* figures = new QVBoxLayout;
    figures->addWidget(status_);
    figures->addWidget(changed_);
    figures->addWidget(colorsBefore_);
    figures->addWidget(colorsAfter_);
    figures->addWidget(meanError_);
    figures->addWidget(largest_, 0, Qt::AlignLeft);
    figures->addWidget(errorText_);
    figures->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(errorMap_, 0, Qt::AlignTop);
    top->addLayout(figures, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(histogram_, 0, Qt::AlignLeft);
    right->addWidget(bar_);
    right->addWidget(mostUsed_);
    right->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // The keys of the window: Esc and Ctrl+W close it, Ctrl+C copies the loupe's line.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, [this] { CopyLine(); });

    // The tab order is the order of making: the loupe and its lines, the view, the figures, the
    // error map, the histogram and its lines. The focus shows as one ring over whichever has it.
    ring_ = new TFocusRing(this);
    ring_->setObjectName("FocusRing");

    // A child of the image's widget, not of this window, because it belongs over the main picture.
    // Its callbacks read the current picture whichever view the loupe has.
    frame_ = new TCursorFrame(image.Handle());
    frame_->setObjectName("InspectorCursor");
    frame_->setAccessibleName(QString::fromUtf8("檢視器的游標"));
    frame_->sample = [this](int x, int y) -> std::optional<QRgb> {
        const TBitmap& picture = *image_.Picture()->Bitmap();
        if (!Inside(picture, x, y))
            return std::nullopt;
        const TColor c = picture.PixelColor(x, y);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    frame_->pictureSize = [this] {
        const TBitmap& picture = *image_.Picture()->Bitmap();
        return QSize(picture.Width(), picture.Height());
    };
    frame_->shownArea = [this] {
        const TShownArea area = image_.ShownArea();
        return QRect(area.left, area.top, area.width, area.height);
    };

    loupe_->setFocus();
    ShowConversion();
    ShowCursor();
}

// The frame is the image widget's child and would otherwise stay on the main picture after this
// window closes.
TInspectorWindow::~TInspectorWindow() { delete frame_; }

TCursorFrame* TInspectorWindow::CursorFrame() const { return frame_; }

// The error view shares the before bitmap, as the errors are looked up by its positions. With no
// record, the conversion views fall back to the current picture, while InspectorLine gives no
// text. The reference may point into the watch's record, so use it before the next conversion.
const TBitmap& TInspectorWindow::Shown() const
{
    const auto& last = watch_.Last();
    switch (View()) {
    case TLoupeView::Before:
    case TLoupeView::Error:
        if (last)
            return last->before;
        break;
    case TLoupeView::After:
        if (last)
            return last->after;
        break;
    case TLoupeView::Picture: break;
    }
    return *image_.Picture()->Bitmap();
}

// The cast ties the order of the items added to view_ to the values of TLoupeView; a new or moved
// item needs the same change in both, and in the loop over items 1 to 3 in ShowConversion.
TLoupeView TInspectorWindow::View() const { return static_cast<TLoupeView>(view_->currentIndex()); }

void TInspectorWindow::SetView(TLoupeView view) { view_->setCurrentIndex(static_cast<int>(view)); }

QPoint TInspectorWindow::Cursor() const { return loupe_->Centre(); }

void TInspectorWindow::SetCursor(QPoint pixel)
{
    loupe_->SetCentre(pixel);
    ShowCursor();
}

void TInspectorWindow::PointAt(QPoint pixel) { SetCursor(pixel); }

std::string TInspectorWindow::Line() const
{
    return InspectorLine(*image_.Picture()->Bitmap(), watch_, View(), Cursor().x(), Cursor().y());
}

void TInspectorWindow::ShowCursor()
{
    const std::string line = Line();
    const QPoint c = Cursor();
    // The line in two: the probe's words, then the hex codes.
    const std::size_t hash = line.find(View() == TLoupeView::Error ? " 轉換前 " : " #");
    // Both separators begin with a space, which hash + 1 skips. A line ending in " #FF8000" puts
    // #FF8000 in the lower label and what precedes the space in the upper one; in the error view
    // both codes go below with their words. With hash at npos, substr takes the whole line.
    line_->setText(
        QString::fromStdString(line.empty() ? Format("(%d,%d)：圖片之外", c.x(), c.y()) : line.substr(0, hash)));
    hex_->setText(line.empty() || hash == std::string::npos ? QString()
                                                            : QString::fromStdString(line.substr(hash + 1)));
    zoom_->setText(QString::fromUtf8("放大 %1 倍").arg(loupe_->Zoom()));
    loupe_->setAccessibleDescription(QString::fromStdString(line));
    loupe_->update();
    errorMap_->SetCursor(c);
    if (frame_)
        frame_->SetCursor(c);
}

// Run at opening and after each recorded conversion. Without a record the figure widgets are
// hidden and both charts are given null; with one, the first call of Figures does the measuring.
void TInspectorWindow::ShowConversion()
{
    const auto& last = watch_.Last();
    const bool have = last.has_value();
    for (QWidget* part :
         {static_cast<QWidget*>(changed_), static_cast<QWidget*>(colorsBefore_), static_cast<QWidget*>(colorsAfter_),
          static_cast<QWidget*>(meanError_), static_cast<QWidget*>(largest_), static_cast<QWidget*>(errorMap_),
          static_cast<QWidget*>(errorText_), static_cast<QWidget*>(histogram_), static_cast<QWidget*>(bar_),
          static_cast<QWidget*>(mostUsed_)})
        part->setVisible(have);
    for (int i = 1; i < 4; ++i)
        if (auto* model = qobject_cast<QStandardItemModel*>(view_->model()))
            model->item(i)->setEnabled(have);
    if (!have) {
        status_->setText(QString::fromUtf8("還沒有轉換過：圖片從 24 位元變成 8 位元之後，這裡會顯示轉換前後的差異。"));
        errorMap_->SetFigures(nullptr);
        histogram_->SetFigures(nullptr);
        return;
    }
    const TConversionFigures& f = last->Figures();
    // Widened before multiplying: 50000 × 50000 is 2,500,000,000, more than a 32-bit int holds.
    const std::int64_t pixels = static_cast<std::int64_t>(f.width) * f.height;
    status_->setText(QString::fromStdString(Format("最近一次從 24 位元轉成 8 位元：%d × %d 像素", f.width, f.height)));
    changed_->setText(QString::fromStdString(Format("改變顏色的像素：%d／%d", f.changed, pixels)));
    colorsBefore_->setText(QString::fromStdString(Format("轉換前的顏色數：%d", f.colorsBefore)));
    colorsAfter_->setText(QString::fromStdString(Format("轉換後的顏色數：%d", f.colorsAfter)));
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.3f", f.meanError);
    meanError_->setText(QString::fromUtf8("平均誤差：%1").arg(mean));
    const std::string largest =
        "最大誤差：" + OneDecimal(f.largestError) + Format("，在 (%d,%d)", f.largestX, f.largestY);
    largest_->setText(QString::fromStdString(largest + "（移到那裡）"));
    largest_->setAccessibleName(QString::fromStdString(largest));
    largest_->setAccessibleDescription(QString::fromUtf8("把游標移到最大誤差的像素"));
    const std::string summary = largest + "；平均誤差：" + mean;
    errorText_->setText(QString::fromStdString("誤差圖：" + summary + "。顏色刻度從 0（黑）到 441.7（淡黃）。"));
    errorMap_->setAccessibleDescription(QString::fromStdString(summary));
    errorMap_->SetFigures(&f);

    // The ten entries most used, the lower index first among equals.
    std::vector<int> order(256);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&f](int a, int b) { return f.uses[a] > f.uses[b]; });
    std::string most = "最常用的十個調色盤項目：";
    for (int rank = 0; rank < 10; ++rank) {
        const int i = order[static_cast<std::size_t>(rank)];
        // Counts fall along the order, so the first zero ends the list: a picture of four colours
        // gets four lines.
        if (f.uses[static_cast<std::size_t>(i)] == 0)
            break;
        const TPaletteEntry& e = kHalftonePalette[static_cast<std::size_t>(i)];
        most += Format("\n索引 %d（R=%d G=%d B=%d）：%d 個像素", i, e.peRed, e.peGreen, e.peBlue,
                       f.uses[static_cast<std::size_t>(i)]);
    }
    mostUsed_->setText(QString::fromStdString(most));
    histogram_->setAccessibleDescription(QString::fromStdString(most));
    histogram_->SetFigures(&f);
    // A bar chosen earlier may have a new count, so its text is made again; a negative index means
    // no choice and brings the hint.
    bar_->setText(histogram_->Chosen() >= 0
                      ? histogram_->BarText(histogram_->Chosen())
                      : QString::fromUtf8("指向或用方向鍵選一條長條，看它的索引、顏色和像素數。"));
}

void TInspectorWindow::PictureChanged()
{
    loupe_->SetCentre(loupe_->Centre());  // a smaller picture keeps the cursor inside
    ShowCursor();
}

// Figures first, so that the views are enabled and the charts hold the new record before the
// cursor is shown on them. The centre is set again because the new record's bitmaps may be of
// another size.
void TInspectorWindow::ConversionChanged()
{
    ShowConversion();
    loupe_->SetCentre(loupe_->Centre());
    ShowCursor();
}

// Copies the joined line, not the two labels it is split into, and leaves the clipboard as it was
// when the line is empty.
void TInspectorWindow::CopyLine()
{
    const std::string line = Line();
    if (!line.empty())
        QGuiApplication::clipboard()->setText(QString::fromStdString(line));
}

void TInspectorWindow::PlaceBesideMainWindow()
{
    adjustSize();
    const QRect main = mainWindow_->frameGeometry();
    QScreen* screen = mainWindow_->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(main.topLeft(), size());
    // The frame's edges around the client area, as the main window's are.
    const QMargins frame(mainWindow_->geometry().left() - main.left(), mainWindow_->geometry().top() - main.top(),
                         main.right() - mainWindow_->geometry().right(),
                         main.bottom() - mainWindow_->geometry().bottom());
    // A window not yet shown has no frame to measure, so the main window's margins are used; move
    // places the outer corner.
    const QSize outer = size().grownBy(frame);
    constexpr int kGap = 8;
    // QRect::right is left + width - 1, hence the + 1. A main window at 100, 400 wide, has right
    // 499, so x is 508; an outer width of 600 ends at 1108 and fits a screen 1280 wide.
    int x = main.right() + 1 + kGap;
    if (x + outer.width() > area.right() + 1)
        x = main.left() - kGap - outer.width();
    // Neither side has room, so the window goes against the right edge and overlaps. On that
    // screen, with the main window at 400, the right side gives 808 + 600 = 1408 and the left
    // -208, so x becomes 680.
    if (x < area.left())
        x = area.right() + 1 - outer.width();
    x = std::max(x, area.left());
    // std::clamp needs its upper bound at or above the lower; the inner max sees to it when the
    // window is taller than the screen, and the top edge then wins.
    int y = std::clamp(main.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    move(x, y);
}

TInspector::TInspector(TImage& image) : image_(image) {}

// The destructor's body runs before the members go, so the watch still exists while the window is
// taken down.
TInspector::~TInspector() { delete window_; }

void TInspector::Open()
{
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    window_ = new TInspectorWindow(image_.Handle()->window(), image_, watch_);
    window_->PlaceBesideMainWindow();
    window_->show();
    window_->activateWindow();
}

void TInspector::FormatChanging(const TBitmap& before, TPixelFormat to) { watch_.FormatChanging(before, to); }

void TInspector::PictureChanged()
{
    // The watch is told even without a window, so that it can settle the pending copy and an
    // inspector opened later finds the record. The delayed call below has the window as its
    // context, and Qt drops it if the window is destroyed first.
    const bool converted = watch_.PictureChanged(*image_.Picture()->Bitmap());
    if (!window_)
        return;
    window_->PictureChanged();
    // The figures are worked out once the click is over, so that what the click cost (its
    // tooltip's time) is the click's own, whether the inspector is open or not.
    if (converted)
        QTimer::singleShot(0, window_, [window = window_] { window->ConversionChanged(); });
}

void TInspector::PointAt(QPoint pixel)
{
    if (window_)
        window_->PointAt(pixel);
}
