// While one lives, Qt tells accessibility events to `handler` as it tells them to a screen
// reader's bridge, on any platform (offscreen too, which has no bridge of its own).
#pragma once

#include <QAccessible>

class TAccessibilityOn {
public:
    explicit TAccessibilityOn(QAccessible::UpdateHandler handler);
    ~TAccessibilityOn();
    TAccessibilityOn(const TAccessibilityOn&) = delete;
    TAccessibilityOn& operator=(const TAccessibilityOn&) = delete;

private:
    QAccessible::UpdateHandler previous_;
    bool wasActive_;
};
