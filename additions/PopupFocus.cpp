#include "PopupFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWindow>

TPopupFocus::TPopupFocus(QWidget& window) : window_(&window)
{
    // The window's platform window may come and go with the widget: watch them all, and pick
    // out the window's by its widget.
    qApp->installEventFilter(this);
}

TPopupFocus::~TPopupFocus() { qApp->removeEventFilter(this); }

bool TPopupFocus::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !window_ || watched != window_->windowHandle())
        return false;
    // The window's focus moving to a menu and back is no news: the window stays the active one.
    // Its widget needs neither event (it hears of the menu through the focus widget's own). The
    // focus comes back with no reason of the menu's: the menu's platform window is gone by then.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (type == QEvent::FocusOut) {
        lentToMenu_ = reason == Qt::PopupFocusReason;
        return lentToMenu_;
    }
    if (!lentToMenu_ || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return false;
    lentToMenu_ = false;
    QTimer::singleShot(0, this, [this] { AnnounceFocus(); });
    return true;
}

void TPopupFocus::AnnounceFocus()
{
    // Once the menu is gone; an item that opened a box has the box say where the focus is.
    QWidget* focus = QApplication::focusWidget();
    if (!window_ || !focus || focus->window() != window_ || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focus);
    if (!accessible)
        return;
    // A control with parts (the colour grid's cells) is where its focused part is.
    if (QAccessibleInterface* part = accessible->focusChild())
        accessible = part;
    QAccessibleEvent focused(accessible, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}
