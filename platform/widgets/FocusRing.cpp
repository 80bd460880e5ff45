#include "FocusRing.h"

#include <QPainter>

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
    // The ring lies over the frame, which is as wide as the ring, so that neither the text nor
    // the scroll bars cover any of it.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kFocusRingWidth);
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
