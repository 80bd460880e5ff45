#include "FocusRing.h"

#include <QPainter>

#include <algorithm>

void PaintFocusRing(QPainter& painter, const QRect& bounds, const QColor& color)
{
    const QRect& r = bounds;
    painter.fillRect(r.left(), r.top(), r.width(), kFocusRingWidth, color);
    painter.fillRect(r.left(), r.bottom() - kFocusRingWidth + 1, r.width(), kFocusRingWidth, color);
    painter.fillRect(r.left(), r.top(), kFocusRingWidth, r.height(), color);
    painter.fillRect(r.right() - kFocusRingWidth + 1, r.top(), kFocusRingWidth, r.height(), color);
}

TextEditWithFocusRing::TextEditWithFocusRing(QWidget* parent) : QPlainTextEdit(parent)
{
    // The ring lies over the frame; where the frame is thinner, the text area steps in.
    const int inset = std::max(0, kFocusRingWidth - frameWidth());
    setViewportMargins(inset, inset, inset, inset);
}

bool TextEditWithFocusRing::event(QEvent* event)
{
    // The frame is painted here, not in paintEvent (which paints the text area): the ring goes
    // over it afterwards.
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        PaintFocusRing(painter, rect(), palette().color(QPalette::Text));
    }
    return handled;
}

void TextEditWithFocusRing::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    update();
}

void TextEditWithFocusRing::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}
