/*
 * Keeps a control's bounds, hint and tab place and passes bounds and tooltip text on to its Qt
 * widget as they change. Bounds set from code or from a description both go through SetBounds,
 * where a derived class may first alter the size and then decide how the widget is moved.
 * ReadProperty ends the chain of property tables: a name that gets this far and isn't in the table
 * here is an error.
 */
#include "TControl.h"

#include "TReader.h"

#include <QWidget>

TControl::TControl(TComponent* owner, QWidget* widget, bool takesFocus)
    : TComponent(owner), widget_(widget), tabOrder_(takesFocus ? 0 : -1)
{
}

TControl::~TControl() { delete widget_; }

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Runs before the size is stored, so Width() and Height() give the size in force: a stretched
    // TImage with AutoSize and a 32 by 32 bitmap, asked for 100 by 50, stores 32 by 32.
    ConstrainSize(width, height);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TControl::SetHint(const std::string& hint)
{
    hint_ = hint;
    UpdateToolTip();
}

void TControl::SetToolTipNote(const std::string& note)
{
    toolTipNote_ = note;
    UpdateToolTip();
}

void TControl::UpdateToolTip()
{
    const std::string text = toolTipNote_.empty() ? hint_ : hint_.empty() ? toolTipNote_ : hint_ + "\n" + toolTipNote_;
    widget_->setToolTip(QString::fromStdString(text));
}

void TControl::ApplyBounds() { widget_->setGeometry(left_, top_, width_, height_); }

void TControl::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TControl> kProperties[] = {
        {"Left", [](TControl& c, const DescValue& v,
                    TReader& r) { c.SetBounds(r.Integer(v, -32768, 32767), c.top_, c.width_, c.height_); }},
        {"Top", [](TControl& c, const DescValue& v,
                   TReader& r) { c.SetBounds(c.left_, r.Integer(v, -32768, 32767), c.width_, c.height_); }},
        {"Width", [](TControl& c, const DescValue& v,
                     TReader& r) { c.SetBounds(c.left_, c.top_, r.Integer(v, 0, 32767), c.height_); }},
        {"Height", [](TControl& c, const DescValue& v,
                      TReader& r) { c.SetBounds(c.left_, c.top_, c.width_, r.Integer(v, 0, 32767)); }},
        // What a screen reader calls the control; a button goes by its caption without one.
        {"AccessibleName", [](TControl& c, const DescValue& v,
                              TReader& r) { c.widget_->setAccessibleName(QString::fromStdString(r.String(v))); }},
        {"Hint", [](TControl& c, const DescValue& v, TReader& r) { c.SetHint(r.String(v)); }},
        {"TabOrder",
         [](TControl& c, const DescValue& v, TReader& r) {
             // Negative comes only from the constructor. The range below starts at 0, so a
             // description can't take the focus away from a control.
             if (c.tabOrder_ < 0)
                 r.Fail(v.at, std::string(c.ClassName()) + " takes no focus, so it has no property 'TabOrder'");
             c.tabOrder_ = r.Integer(v, 0, 32767);
         }},
    };
    if (!ReadPropertyFrom<TControl>(kProperties, *this, property, reader))
        reader.Fail(property.at, std::string(ClassName()) + " has no property '" + property.name + "'");
}
