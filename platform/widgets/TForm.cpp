/*
 * Turns a parsed description into a window with its controls, then places and shows that window.
 * ReadDescriptionText checks the class, makes the controls, binds the published fields and links
 * the tab order, the last two steps working on the controls made before them. A derived class
 * therefore has to publish its fields and handlers before it reads its description. Errors are
 * reported through the reader with their place in the text. The form owns its controls, while
 * their widgets are also Qt children of its own widget.
 */
#include "TForm.h"

#include "AccessibleFactory.h"
#include "Exceptions.h"
#include "QtColor.h"
#include "Resources.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TImage.h"
#include "TMemo.h"
#include "TReader.h"
#include "WindowPlacement.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace {

// The match is exact, case included. An unknown class gives null, which MakeControls reports at
// the child; a new control class needs its own line here before a description can use it.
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

// The form's top-level widget, told apart from other plain widgets by its class.
class FormWidget : public QWidget {};

}  // namespace

// Taking no focus gives the form a tab order of -1, so a description that sets TabOrder on the
// form itself fails in TControl::ReadProperty.
TForm::TForm(TComponent* owner) : TControl(owner, new FormWidget, false)
{
    // To a screen reader the form is a window with a title, not an empty area.
    InstallAccessibleFactory(AccessibleWithRole<FormWidget, QAccessible::Window>);
    Handle()->setAutoFillBackground(true);
    // Ctrl+Q and Ctrl+W close the window as the window manager's close does, from any control.
    for (const char* keys : {"Ctrl+Q", "Ctrl+W"})
        QObject::connect(new QShortcut(QKeySequence(keys), Handle()), &QShortcut::activated, Handle(), &QWidget::close);
}

// Attachments go first, then the controls: their widgets are children of the form's, which
// TControl deletes last.
TForm::~TForm() = default;

void TForm::Attach(std::unique_ptr<TObject> attachment) { attachments_.push_back(std::move(attachment)); }

std::string TForm::Caption() const { return Handle()->windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& caption) { Handle()->setWindowTitle(QString::fromStdString(caption)); }

void TForm::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = Handle()->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    Handle()->setPalette(palette);
}

void TForm::ApplyBounds()
{
    // For a window, Qt's move() counts the frame and resize() doesn't, hence the client size: 300
    // by 200 outside gives 292 by 173. A description sets the bounds one at a time, so while Width
    // is still 0 the client width is -8; the clamp turns that into 0.
    Handle()->move(Left(), Top());
    Handle()->resize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
}

void TForm::Show()
{
    PlaceOnScreen();
    Handle()->show();
    TControl* first = nullptr;
    // The strict comparison leaves the earlier control in front when two share a TabOrder, which
    // agrees with the stable sort in ApplyTabOrder.
    for (const auto& control : controls_)
        if (control->TabOrder() >= 0 && (!first || control->TabOrder() < first->TabOrder()))
            first = control.get();
    if (first)
        first->Handle()->setFocus();
}

void TForm::PlaceOnScreen()
{
    QWidget& window = *Handle();
    const QScreen* screen = QGuiApplication::screenAt(QPoint(Left(), Top()));
    // screenAt() gives null when the designed corner lies on no screen, for instance at a negative
    // Left.
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    // The window manager's frame is not known before the window is shown: the designed outer
    // size (client area, border and caption) stands in for it.
    const QRect area = screen->availableGeometry();
    const TWindowPlace place =
        PlaceWindow({Left(), Top()}, Width(), Height(), {area.x(), area.y(), area.width(), area.height()});
    // Only the widget moves. Left() and Top() keep the designed place, so a later Show() starts
    // from it again.
    window.move(place.left, place.top);
}

bool TForm::Visible() const { return Handle()->isVisible(); }

TControl* TForm::FindControl(std::string_view name) const
{
    for (const auto& control : controls_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

void TForm::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TForm> kProperties[] = {
        {"Caption", [](TForm& f, const DescValue& v, TReader& r) { f.SetCaption(r.String(v)); }},
        {"Color", [](TForm& f, const DescValue& v, TReader& r) { f.SetColor(r.Color(v)); }},
        {"Font.Name",
         [](TForm& f, const DescValue& v, TReader& r) {
             // Changing a copy of the current font keeps the size already set, so Font.Name and
             // Font.Height may come in either order.
             QFont font = f.Handle()->font();
             // The named face first, then the desktop's sans-serif, then Traditional Chinese forms.
             font.setFamilies({QString::fromStdString(r.String(v)), "Sans Serif", "Noto Sans CJK TC"});
             f.Handle()->setFont(font);
         }},
        {"Font.Height",
         [](TForm& f, const DescValue& v, TReader& r) {
             // A negative height is the characters' height in pixels.
             QFont font = f.Handle()->font();
             // The range admits only negative heights, so the pixel size is 1 to 1000: -13 gives
             // 13.
             font.setPixelSize(-r.Integer(v, -1000, -1));
             f.Handle()->setFont(font);
         }},
        // Text here is Unicode: no other character set means anything.
        {"Font.Charset",
         [](TForm&, const DescValue& v, TReader& r) {
             r.Enum<int>(v, {{"DEFAULT_CHARSET", 0}});
         }},
        {"Font.Color",
         [](TForm& f, const DescValue& v, TReader& r) {
             QPalette palette = f.Handle()->palette();
             palette.setColor(QPalette::WindowText, ToQColor(r.Color(v)));
             f.Handle()->setPalette(palette);
         }},
        {"Font.Style", [](TForm&, const DescValue& v, TReader& r) { r.EmptySet(v, "the plain face, no style"); }},
    };
    if (!ReadPropertyFrom<TForm>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}

void TForm::ReadDescription(std::string_view resource)
{
    ReadDescriptionText(FindResourceText(resource), std::string(resource));
}

void TForm::ReadDescriptionText(std::string_view text, const std::string& source)
{
    // The whole text is parsed before the form is touched, so a syntax error leaves it as it was.
    const DescObject root = ParseDescription(text, source);
    // Looks a handler up by name among the published ones. The first of that name wins, and an
    // empty event stands for none found.
    TReader reader(source, [this](std::string_view name) {
        for (const Handler& handler : handlers_)
            if (handler.name == name)
                return handler.event;
        return TNotifyEvent();
    });
    if (root.className != ClassName())
        reader.Fail(root.at, "the description is of class '" + root.className + "', this form is " + ClassName());
    SetName(root.name);
    MakeControls(root, reader);
    BindFields(root, reader);
    ApplyTabOrder();
}

void TForm::MakeControls(const DescObject& root, TReader& reader)
{
    // A platform error while setting a property (a picture that cannot be read, say) is
    // reported at that property.
    auto read = [&reader](TControl& control, const DescProperty& property) {
        try {
            control.ReadProperty(property, reader);
        } catch (const EParserError&) {
            // This error already carries its own place in the text; wrapping it below would put
            // the property's place over it.
            throw;
        } catch (const Exception& error) {
            reader.Fail(property.at, property.name + ": " + error.what());
        }
    };
    for (const DescProperty& property : root.properties)
        read(*this, property);
    for (const DescObject& child : root.children) {
        std::unique_ptr<TControl> control = CreateControl(child.className, this);
        if (!control)
            reader.Fail(child.at, "there is no control class '" + child.className + "'");
        if (!child.children.empty())
            reader.Fail(child.children.front().at, "a " + child.className + " holds no controls");
        // FindControl sees the controls finished so far, so of two children with one name the
        // second is reported. The form isn't among them, hence the separate comparison.
        if (child.name == root.name || FindControl(child.name))
            reader.Fail(child.at, "the name '" + child.name + "' is taken already");
        control->SetName(child.name);
        // Parenting has to come before the form is shown, since Qt shows a window's existing
        // children with it but not those added later. The control still deletes its widget, which
        // takes it out of the form's.
        control->Handle()->setParent(Handle());
        for (const DescProperty& property : child.properties)
            read(*control, property);
        // Added only once its properties are read: if one fails, the control is destroyed on the
        // way out, and its widget with it.
        controls_.push_back(std::move(control));
    }
}

void TForm::BindFields(const DescObject& root, TReader& reader)
{
    for (const Field& field : fields_) {
        // The description's entry is looked up as well as the control because it holds the
        // position for the class error below.
        const auto child = std::find_if(root.children.begin(), root.children.end(),
                                        [&field](const DescObject& c) { return c.name == field.name; });
        if (child == root.children.end())
            reader.Fail(root.at, "the form's field '" + field.name + "' has no control in the description");
        if (!field.bind(FindControl(field.name)))
            reader.Fail(child->at, "'" + field.name + "' is a " + child->className +
                                       ", not the class of the form's field of that name");
    }
}

void TForm::ApplyTabOrder()
{
    std::vector<TControl*> order;
    for (const auto& control : controls_)
        if (control->TabOrder() >= 0)
            order.push_back(control.get());
    // Controls with equal TabOrder stay in creation order: A, B and C with 2, 0 and 0 become B, C,
    // A, linked below as B to C and C to A.
    std::stable_sort(order.begin(), order.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->Handle(), order[i]->Handle());
}
