// The inspector's parts: the loupe, the error map with its colour scale, the histogram of palette
// use, and the frame that marks the inspector's cursor on the main window's picture.
#pragma once

#include "ConversionFigures.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The errors the colour scale labels: its ends and three stops between.
inline constexpr double kHeatTicks[] = {0, 25, 100, 225, kLargestPossibleError};

// The colour the error map gives an error of 0 to kLargestPossibleError, from black through
// purple, red and orange to pale yellow. The scale runs by the square root of the error, so that
// the small errors a palette mostly makes are told apart.
QColor HeatColor(double error);
// Where on the colour scale, 0 to 1, an error lies.
double HeatPosition(double error);

// The focus of a window's parts, shown alike for all of them: a ring 2 units wide over the edge
// of the part with the focus, in the window's text colour, as the buttons mark theirs (black on
// the window's grey stands out far more than 3:1). A child on top of the window that lets the
// pointer through and follows the focus.
class TFocusRing : public QWidget {
public:
    explicit TFocusRing(QWidget* window);
    // The part it is around, none while the focus is outside the window.
    QWidget* Around() const { return around_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(QWidget* focus);
    QWidget* around_ = nullptr;
};

// Black or white, whichever stands out more against the colours given (its least contrast
// ratio among them is the larger).
QColor ContrastingFrameColor(const std::vector<QRgb>& under);

// The pixels around a centre pixel, each a square of Zoom() units, true colours with hard edges:
// grid lines between them from a zoom of 8, the centre framed. A pixel outside the picture is
// drawn in kOutsideColor. The arrow keys move the centre one pixel (Shift: ten), Home and End to
// the first and last column, Page Up and Page Down to the top and bottom row; the wheel, + and -
// zoom in and out.
class TLoupe : public QWidget {
public:
    static constexpr int kSide = 256;  // units, across and down
    static constexpr int kZooms[] = {4, 6, 8, 12, 16, 24, 32};
    static inline const QColor kOutsideColor{64, 64, 64};

    explicit TLoupe(QWidget* parent);

    // The colour of picture pixel (x, y) as it is to be shown, none outside the picture.
    std::function<std::optional<QRgb>(int x, int y)> sample;
    // The size of what is shown, which bounds the centre.
    std::function<QSize()> pictureSize;
    // Told when the keys moved the centre or the zoom changed.
    std::function<void()> moved;

    QPoint Centre() const { return centre_; }
    void SetCentre(QPoint centre);
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);
    void ZoomBy(int steps);
    // The cell of picture pixel (x, y) in the widget's units.
    QRect CellOf(int x, int y) const;

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPoint centre_;
    int zoom_ = 8;
    int wheelAngle_ = 0;
};

// The error of every pixel of the last conversion as a heat map, beneath it the colour scale with
// its ends and stops labelled. A click on the map moves the cursor to that pixel.
class TErrorMap : public QWidget {
public:
    static constexpr int kLargest = 320;  // the map's largest side, in units

    explicit TErrorMap(QWidget* parent);
    void SetFigures(const TConversionFigures* figures);
    void SetCursor(QPoint cursor);
    std::function<void(QPoint pixel)> chosen;

    // Where the map lies in the widget, in units.
    QRect MapRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TConversionFigures* figures_ = nullptr;
    QImage map_;
    QPoint cursor_;
};

// How many pixels took each palette entry, one bar per entry in its colour over a strip of all
// 256 colours. Pointing at a bar, or choosing it with the arrow keys, Home and End, says its
// index, colour and count (told through `pointed`, and as the tooltip).
class TPaletteHistogram : public QWidget {
public:
    static constexpr int kBar = 2;    // units per bar
    static constexpr int kAxis = 56;  // the count axis' labels, on the left
    static constexpr int kBarsHeight = 120;
    static constexpr int kStrip = 8;  // the strip of colours below the bars

    explicit TPaletteHistogram(QWidget* parent);
    void SetFigures(const TConversionFigures* figures);
    std::function<void(int index)> pointed;
    int Chosen() const { return chosen_; }
    void Choose(int index);
    // Entry `index`'s bar area (its whole column), in units.
    QRect BarColumn(int index) const;
    // "索引 i：R=… G=… B=…，n 個像素".
    QString BarText(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    int IndexAt(QPoint at) const;
    const TConversionFigures* figures_ = nullptr;
    int chosen_ = -1;
};

// The inspector's cursor on the main window's picture: a frame one unit wide around the pixel,
// black or white, whichever contrasts more with the pixels under it. A child over the picture
// widget that lets the pointer through.
class TCursorFrame : public QWidget {
public:
    explicit TCursorFrame(QWidget* picture);
    // The picture it marks, and the cursor's pixel.
    std::function<std::optional<QRgb>(int x, int y)> sample;
    std::function<QSize()> pictureSize;
    // Where the picture is drawn in the picture widget: all of it when stretched, a centred part
    // when shown whole.
    std::function<QRect()> shownArea;
    void SetCursor(QPoint cursor);
    // The frame's rectangle in the picture widget's units.
    QRectF FrameRect() const;
    QColor FrameColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint cursor_;
};
