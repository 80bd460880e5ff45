#include "TButton.h"

#include "EventDispatch.h"
#include "FocusRing.h"
#include "TReader.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// A push button that Enter presses too, as Space does, when it has the focus.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // While the button has the focus, a ring 2 pixels wide over its edge in the button's text
    // colour: the desktop keeps that colour readable on the button's face and on the window around
    // it, and it stands out from the faint outline the button has without the focus. The style's
    // own mark is a 1-pixel line that barely differs from that outline, and shows only after a Tab.
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        PaintFocusRing(painter, rect(), palette().color(QPalette::ButtonText));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier)
            animateClick();
        else
            QPushButton::keyPressEvent(event);
    }
};

QPushButton* Widget(const TButton& button) { return static_cast<QPushButton*>(button.Handle()); }

}  // namespace

TButton::TButton(TComponent* owner) : TControl(owner, new PushButton, true)
{
    QObject::connect(Widget(*this), &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const { return Widget(*this)->text().toStdString(); }

void TButton::SetCaption(const std::string& caption) { Widget(*this)->setText(QString::fromStdString(caption)); }

void TButton::Click()
{
    if (!OnClick)
        return;
    const auto run = [this] { DispatchEvent([this] { OnClick(this); }); };
    if (AroundClick)
        AroundClick(*this, run);
    else
        run();
}

void TButton::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TButton> kProperties[] = {
        {"Caption", [](TButton& b, const DescValue& v, TReader& r) { b.SetCaption(r.String(v)); }},
        {"OnClick", [](TButton& b, const DescValue& v, TReader& r) { b.OnClick = r.Handler(v); }},
    };
    if (!ReadPropertyFrom<TButton>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
