// Says a sentence to a screen reader without showing anything.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// A notification that only assistive technology sees: an accessible of the notification role in
// `window`, with no widget behind it. Each Announce gives it a new name and tells the screen
// reader it has appeared, which screen readers speak whatever has the focus; the window shows
// nothing. The window must outlive the announcer or take it down with itself.
class TAnnouncer {
public:
    explicit TAnnouncer(QWidget& window);
    ~TAnnouncer();
    TAnnouncer(const TAnnouncer&) = delete;
    TAnnouncer& operator=(const TAnnouncer&) = delete;

    // Has `sentence` spoken; nothing happens while no assistive technology listens.
    void Announce(const QString& sentence);
    // The last sentence announced; empty before the first.
    const QString& Last() const { return last_; }

private:
    QPointer<QWidget> window_;
    // What the accessible stands for; a child of the window, so it goes with it.
    QPointer<QObject> notice_;
    QAccessible::Id id_ = 0;  // its accessible's, once made
    QString last_;
};
