/*
 * Moves one event filter from window to window as the widget changes parents, reporting each
 * change.
 */
#include "WindowHook.h"

TWindowHook::TWindowHook(QWidget& widget, QObject& filter, std::function<void(QWidget* from, QWidget* to)> moved)
    : widget_(widget), filter_(filter), moved_(std::move(moved))
{
    // Reports through moved before the constructor returns, if the widget lies in a window other
    // than itself.
    Follow();
}

TWindowHook::~TWindowHook()
{
    if (window_)
        window_->removeEventFilter(&filter_);
}

void TWindowHook::Follow()
{
    QWidget* window = widget_.window();
    if (window == &widget_)
        window = nullptr;
    if (window == window_)
        return;
    QWidget* from = window_;
    if (from)
        from->removeEventFilter(&filter_);
    window_ = window;
    if (window_)
        window_->installEventFilter(&filter_);
    if (moved_)
        moved_(from, window_);
}
