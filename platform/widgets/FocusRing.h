// The ring that shows which control has the keyboard focus.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QRect>

class QPainter;

// The ring's width: 2 pixels over the control's edge, inside its bounds.
inline constexpr int kFocusRingWidth = 2;

// Paints the ring over the edge of `bounds` in `color`.
void PaintFocusRing(QPainter& painter, const QRect& bounds, const QColor& color);

// A text box with the ring around it while it has the focus, in its text colour, which the
// desktop keeps readable on the box and on the window around it: without it only a blinking
// 1-pixel caret shows where the focus is. Its frame is as wide as the ring.
class TextEditWithFocusRing : public QPlainTextEdit {
public:
    explicit TextEditWithFocusRing(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
