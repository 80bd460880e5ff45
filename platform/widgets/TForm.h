// TForm: a top-level window built from a stored description, whose controls and handlers the
// derived class publishes by name.
#pragma once

#include "TColor.h"
#include "TControl.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TForm : public TControl {
public:
    // The description's Width and Height are the window's outer size, a 4-pixel frame on each
    // side and a 19-pixel caption included, so the client area is this much smaller. The window
    // manager draws its own frame around that client area.
    static constexpr int kFrameWidth = 4;
    static constexpr int kCaptionHeight = 19;

    // Ctrl+Q and Ctrl+W close the window, as the window manager's close button does.
    explicit TForm(TComponent* owner);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int ClientWidth() const { return Width() - 2 * kFrameWidth; }
    int ClientHeight() const { return Height() - 2 * kFrameWidth - kCaptionHeight; }

    // Shows the window at its designed place (Left, Top) when it lies within its screen's
    // available area there, otherwise moved as little as needed to lie within it (see
    // PlaceWindow); the first control in the tab order starts with the focus.
    void Show();
    bool Visible() const;

    // The controls the description created, in creation order.
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
    TControl* FindControl(std::string_view name) const;

    void ReadProperty(const DescProperty& property, TReader& reader) override;

    // Keeps `attachment` (what is added to the window from outside) while the form lives, and
    // destroys it before the form's controls.
    void Attach(std::unique_ptr<TObject> attachment);

protected:
    // Names a field for the description to fill: after reading, `field` points at the control
    // of that name, which must exist and be of class C.
    template <class C> void Publish(std::string_view name, C*& field)
    {
        fields_.push_back({std::string(name), [&field](TControl* control) {
                               field = dynamic_cast<C*>(control);
                               return field != nullptr;
                           }});
    }

    // Names a handler the description may bind to an event.
    template <class F> void Publish(std::string_view name, void (F::*handler)(TObject*))
    {
        handlers_.push_back(
            {std::string(name), [this, handler](TObject* sender) { (static_cast<F*>(this)->*handler)(sender); }});
    }

    // Builds the form from the stored description `resource`; see ReadDescriptionText.
    void ReadDescription(std::string_view resource);

    // Builds the form from `text`: the top object must be of this form's class; its properties
    // set the form's, its children become controls by class name, with their properties set by
    // name; published fields and handlers are bound by name. Throws EParserError naming
    // `source`, line and column for a syntax error or anything unknown, before anything is shown.
    void ReadDescriptionText(std::string_view text, const std::string& source);

private:
    struct Field {
        std::string name;
        std::function<bool(TControl*)> bind;
    };
    struct Handler {
        std::string name;
        TNotifyEvent event;
    };

    void ApplyBounds() override;
    // Sets the form's own properties, then makes the description's children its controls.
    void MakeControls(const DescObject& root, TReader& reader);
    // Points each published field at its control, which must be of the field's class.
    void BindFields(const DescObject& root, TReader& reader);
    void ApplyTabOrder();
    void PlaceOnScreen();

    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<Field> fields_;
    std::vector<Handler> handlers_;
    TColor color_ = clBtnFace;
    // After the controls, so that it goes first.
    std::vector<std::unique_ptr<TObject>> attachments_;
};
