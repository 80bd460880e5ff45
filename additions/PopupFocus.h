// Keeps a screen reader on the controls while a menu opens and closes over a window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, a menu that opens over `window` takes the keyboard without the window telling
// assistive technology that it became active again (a screen reader would read the window's
// title after the menu's first item, as if the menu had closed); when the menu closes and the
// focus comes back to the window, the control that has it is told as focused again, so the
// reader says where the user is.
class TPopupFocus : public QObject {
public:
    explicit TPopupFocus(QWidget& window);
    ~TPopupFocus() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AnnounceFocus();

    QPointer<QWidget> window_;
    // The window's focus went to a menu and has not come back yet.
    bool lentToMenu_ = false;
};
