#include "TButton.h"

#include "TApplication.h"
#include "TReader.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

// A push button that Enter presses too, as Space does, when it has the focus.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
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

std::string TButton::Caption() const
{
    return Widget(*this)->text().toStdString();
}

void TButton::SetCaption(const std::string& caption)
{
    Widget(*this)->setText(QString::fromStdString(caption));
}

void TButton::Click()
{
    if (OnClick)
        Application->Dispatch([this] { OnClick(this); });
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
