/*
 * Builds a window from a textual description and puts it on the screen. The text is parsed into a
 * tree; the form's own properties are applied first, then each child becomes a control, and last
 * the form's fields are bound to the controls by name and the tab order is set. Handlers and
 * fields must be registered before the reading starts, as both are looked up during it. Show then
 * picks the position, shows the window and gives a control the focus.
 */
#include "TForm.h"

#include "QtColor.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TImage.h"
#include "TMemo.h"
#include "TReader.h"
#include "WindowPlacement.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Returns null for an unknown class name, which the caller reports with its place in the
// description. A new control class has to be added here before descriptions can use it.
std::unique_ptr<TControl> CreateControl(std::string_view className, TComponent* owner)
{
    if (className == "TButton")
        return std::make_unique<TButton>(owner);
    if (className == "TImage")
        return std::make_unique<TImage>(owner);
    if (className == "TMemo")
        return std::make_unique<TMemo>(owner);
    if (className == "TColorGrid")
        return std::make_unique<TColorGrid>(owner);
    return nullptr;
}

}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner, new QWidget, false)
{
    Handle()->setAutoFillBackground(true);
}

// Controls go first: their widgets are children of the form's, which TControl deletes last.
TForm::~TForm() = default;

std::string TForm::Caption() const
{
    return Handle()->windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption)
{
    Handle()->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = Handle()->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    Handle()->setPalette(palette);
}

// Qt's resize takes the size without the window frame, hence the client size here rather than
// Width and Height. A designed size smaller than the frame would give a negative client size, so
// it stops at 0.
void TForm::ApplyBounds()
{
    Handle()->move(Left(), Top());
    Handle()->resize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
}

void TForm::Show()
{
    PlaceOnScreen();
    Handle()->show();
    // As on the classic platform, the first control in the tab order starts with the focus.
    TControl* first = nullptr;
    // Controls with a negative tab order take no focus and are passed over. On equal tab orders
    // the earlier control wins, which matches the stable sort in ApplyTabOrder.
    for (const auto& control : controls_)
        if (control->TabOrder() >= 0 && (!first || control->TabOrder() < first->TabOrder()))
            first = control.get();
    if (first)
        first->Handle()->setFocus();
}

void TForm::PlaceOnScreen()
{
    QWidget& window = *Handle();
    // Null when the designed position lies on no connected screen; the window's own screen then
    // serves instead.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(Left(), Top()));
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    // The window manager's frame is not known before the window is shown: the designed outer
    // size (client area, border and caption) stands in for it.
    const QRect area = screen->availableGeometry();
    const TWindowPlace place =
        PlaceWindow({Left(), Top()}, Width(), Height(), {area.x(), area.y(), area.width(), area.height()});
    window.move(place.left, place.top);
}

void TForm::Close()
{
    Handle()->close();
}

bool TForm::Visible() const
{
    return Handle()->isVisible();
}

TControl* TForm::FindControl(std::string_view name) const
{
    for (const auto& control : controls_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

void TForm::ReadProperty(const DescProperty& property, TReader& reader)
{
    const std::string& name = property.name;
    const DescValue& value = property.value;
    QWidget& widget = *Handle();
    if (name == "Caption") {
        SetCaption(reader.String(value));
    } else if (name == "Color") {
        SetColor(reader.Color(value));
    } else if (name == "Font.Name") {
        QFont font = widget.font();
        // The named face first, then the desktop's sans-serif, then Traditional Chinese forms.
        font.setFamilies({QString::fromStdString(reader.String(value)), "Sans Serif", "Noto Sans CJK TC"});
        widget.setFont(font);
    } else if (name == "Font.Height") {
        // Negative heights are character heights in pixels, the classic way to ask for a size.
        QFont font = widget.font();
        // The range admits negative values only, so the negation always gives a valid pixel size:
        // -13 asks for 13 pixels.
        font.setPixelSize(-reader.Integer(value, -1000, -1));
        widget.setFont(font);
    } else if (name == "Font.Charset") {
        reader.Enum(value, {"DEFAULT_CHARSET"});  // text here is Unicode: no other charset means anything
    } else if (name == "Font.Color") {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, ToQColor(reader.Color(value)));
        widget.setPalette(palette);
    } else if (name == "Font.Style") {
        // Each name's bit follows its place in the list, so the list and the masks below must stay
        // in step: bold with underline is 1 + 4 = 5.
        const unsigned style = reader.Set(value, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        QFont font = widget.font();
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
        widget.setFont(font);
    } else {
        TControl::ReadProperty(property, reader);
    }
}

void TForm::ReadDescription(std::string_view resource)
{
    ReadDescriptionText(FindResourceText(resource), std::string(resource));
}

void TForm::ReadDescriptionText(std::string_view text, const std::string& source)
{
    // The source name goes to both parser and reader. The reader gets event handlers through the
    // lambda, which returns an empty event for a name that is not registered.
    const DescObject root = ParseDescription(text, source);
    TReader reader(source, [this](std::string_view name) {
        for (const Handler& handler : handlers_)
            if (handler.name == name)
                return handler.event;
        return TNotifyEvent();
    });
    if (root.className != ClassName())
        reader.Fail(root.at, "the description is of class '" + root.className + "', this form is " + ClassName());
    SetName(root.name);

    // A platform error while setting a property (a picture that cannot be read, say) is
    // reported at that property.
    auto read = [&reader](TControl& control, const DescProperty& property) {
        // The parser error must be caught first and passed on unchanged; the general handler below
        // would otherwise wrap its message a second time.
        try {
            control.ReadProperty(property, reader);
        } catch (const EParserError&) {
            throw;
        } catch (const Exception& error) {
            reader.Fail(property.at, property.name + ": " + error.what());
        }
    };
    for (const DescProperty& property : root.properties)
        read(*this, property);
    for (const DescObject& child : root.children) {
        std::unique_ptr<TControl> control = CreateControl(child.className, this);
        // This check and those after it rely on Fail not returning, since the code goes on to use
        // the control.
        if (!control)
            reader.Fail(child.at, "there is no control class '" + child.className + "'");
        if (!child.children.empty())
            reader.Fail(child.children.front().at, "a " + child.className + " holds no controls");
        if (child.name == root.name || FindControl(child.name))
            reader.Fail(child.at, "the name '" + child.name + "' is taken already");
        control->SetName(child.name);
        // Parented before its properties are read, so that they apply to a widget which already
        // inherits the form's font and palette. The control joins controls_ only when all of them
        // are read; if one fails, it is destroyed with its widget.
        control->Handle()->setParent(Handle());
        for (const DescProperty& property : child.properties)
            read(*control, property);
        controls_.push_back(std::move(control));
    }
    // Each registered field needs a control of its name, and bind refuses one of the wrong class.
    // The reverse is not required: a control without a field is accepted.
    for (const Field& field : fields_) {
        const auto child = std::find_if(root.children.begin(), root.children.end(),
                                        [&field](const DescObject& c) { return c.name == field.name; });
        if (child == root.children.end())
            reader.Fail(root.at, "the form's field '" + field.name + "' has no control in the description");
        if (!field.bind(FindControl(field.name)))
            reader.Fail(child->at, "'" + field.name + "' is a " + child->className +
                                       ", not the class of the form's field of that name");
    }
    ApplyTabOrder();
}

// Qt sets the tab order in pairs, so sorted controls A, B, C are linked as A to B, then B to C.
// Equal tab orders keep the description's order. The widgets must already be in the same window,
// so this runs after all are parented.
void TForm::ApplyTabOrder()
{
    std::vector<TControl*> order;
    for (const auto& control : controls_)
        if (control->TabOrder() >= 0)
            order.push_back(control.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->Handle(), order[i]->Handle());
}
