// TControl: what every control shares: a name, a place on its form, and the Qt widget that
// shows it. The widget is the control's own and goes with it.
#pragma once

#include "Description.h"
#include "TObject.h"

#include <string>

class QWidget;
class TReader;

class TControl : public TComponent {
public:
    ~TControl() override;

    // The class's name as a description writes it ("TButton").
    virtual const char* ClassName() const = 0;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);

    // The place in the keyboard's tab order among the form's controls; -1 for a control that
    // takes no focus.
    int TabOrder() const { return tabOrder_; }

    // The sentence the control's tooltip gives when the pointer rests on it, which is also what
    // a screen reader describes it with; empty for none.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);

    // A further paragraph the tooltip gives below the hint (what an addition reports of the
    // control); empty for none.
    const std::string& ToolTipNote() const { return toolTipNote_; }
    void SetToolTipNote(const std::string& note);

    // The widget on screen, for the platform and for tests that look at it.
    QWidget* Handle() const { return widget_; }

    // Sets the property a description names. Each class reads its own properties and hands the
    // rest to its base; what no class knows is an error (EParserError at the property).
    virtual void ReadProperty(const DescProperty& property, TReader& reader);

protected:
    // Takes ownership of `widget`.
    TControl(TComponent* owner, QWidget* widget, bool takesFocus);
    // Moves the widget to the bounds; a form overrides it, its bounds being its outer frame.
    virtual void ApplyBounds();
    // Lets a control that sizes itself (an image with AutoSize) override the size asked for.
    virtual void ConstrainSize(int& /*width*/, int& /*height*/) const {}

private:
    QWidget* widget_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int tabOrder_;
    std::string hint_;
    std::string toolTipNote_;

    // Gives the widget the tooltip of the hint and the note as they are now.
    void UpdateToolTip();
};
