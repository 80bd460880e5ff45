// Keeps an event filter on the window a control lies in.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Keeps `filter` installed on the window `widget` lies in, following the widget into another
// window whenever Follow() is called (on the widget's ParentChange). `moved` hears of each
// change, from the old window to the new; either may be none, a widget that is its own window
// lying in none. The filter comes off when the hook goes.
class TWindowHook {
public:
    TWindowHook(QWidget& widget, QObject& filter, std::function<void(QWidget* from, QWidget* to)> moved = {});
    ~TWindowHook();
    TWindowHook(const TWindowHook&) = delete;
    TWindowHook& operator=(const TWindowHook&) = delete;

    void Follow();
    QWidget* Window() const { return window_; }

private:
    QWidget& widget_;
    QObject& filter_;
    std::function<void(QWidget*, QWidget*)> moved_;
    QPointer<QWidget> window_;
};
