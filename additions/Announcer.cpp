#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>

#include <utility>

namespace {

// The notification's accessible: its name is the sentence, it has no children, and its parent
// is the window, which does not count it among its children (no widget stands behind it).
class NoticeAccessible : public QAccessibleObject {
public:
    NoticeAccessible(QObject& notice, QWidget& window, QString sentence)
        : QAccessibleObject(&notice), window_(&window), sentence_(std::move(sentence))
    {
    }

    void SetSentence(const QString& sentence) { sentence_ = sentence; }

    QAccessibleInterface* parent() const override
    {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? sentence_ : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }

private:
    QPointer<QWidget> window_;
    QString sentence_;
};

}  // namespace

TAnnouncer::TAnnouncer(QWidget& window) : window_(&window)
{
    auto* notice = new QObject(&window);
    notice->setObjectName("Announcement");
    notice_ = notice;
}

TAnnouncer::~TAnnouncer() { delete notice_.data(); }

void TAnnouncer::Announce(const QString& sentence)
{
    last_ = sentence;
    if (!notice_ || !window_ || !QAccessible::isActive())
        return;
    // Qt's cache keeps the interface while the object lives and deletes it with the object.
    auto* accessible = id_ ? static_cast<NoticeAccessible*>(QAccessible::accessibleInterface(id_)) : nullptr;
    if (!accessible) {
        accessible = new NoticeAccessible(*notice_, *window_, sentence);
        id_ = QAccessible::registerAccessibleInterface(accessible);
    }
    accessible->SetSentence(sentence);
    // The name first, for a reader that keeps the names it saw; then the appearance it speaks.
    QAccessibleEvent named(accessible, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(accessible, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
