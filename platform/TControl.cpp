/*
 * Ties a control's stored position, size and tab order to the Qt widget it owns. Every change of
 * bounds goes through SetBounds, which constrains the size before storing it, so that the fields
 * and the widget agree.
 */
#include "TControl.h"

#include "TReader.h"

#include <QWidget>

TControl::TControl(TComponent* owner, QWidget* widget, bool takesFocus)
    : TComponent(owner), widget_(widget), tabOrder_(takesFocus ? 0 : -1)
{
}

// Qt takes a deleted child off its parent's list, so the widget must go before its parent does, or
// it would be deleted twice.
TControl::~TControl()
{
    delete widget_;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ConstrainSize(width, height);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TControl::ApplyBounds()
{
    widget_->setGeometry(left_, top_, width_, height_);
}

// A control that takes no focus has tab order -1, so its TabOrder falls through to the error for
// unknown properties.
void TControl::ReadProperty(const DescProperty& property, TReader& reader)
{
    const std::string& name = property.name;
    if (name == "Left")
        SetBounds(reader.Integer(property.value, -32768, 32767), top_, width_, height_);
    else if (name == "Top")
        SetBounds(left_, reader.Integer(property.value, -32768, 32767), width_, height_);
    else if (name == "Width")
        SetBounds(left_, top_, reader.Integer(property.value, 0, 32767), height_);
    else if (name == "Height")
        SetBounds(left_, top_, width_, reader.Integer(property.value, 0, 32767));
    else if (name == "AccessibleName")
        // What a screen reader calls the control; a button goes by its caption without one.
        widget_->setAccessibleName(QString::fromStdString(reader.String(property.value)));
    else if (name == "TabOrder" && tabOrder_ >= 0)
        tabOrder_ = reader.Integer(property.value, 0, 32767);
    else
        reader.Fail(property.at, std::string(ClassName()) + " has no property '" + name + "'");
}
