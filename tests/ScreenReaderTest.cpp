// What a screen reader is told: the picture's menu at every opening, where the focus is when a
// menu closes, and what the fills and the listing did.
#include "AccessibilityOn.h"
#include "ClickCost.h"
#include "FormFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

namespace {

// Each event told to assistive technology while a test runs, with what it said then of the
// accessible it names.
class ScreenReader : public FormTest {
protected:
    struct Told {
        QAccessible::Event type;
        QAccessible::Role role;
        std::string name;
        bool valid;
        QObject* object;        // the accessible's object, or its parent's for a menu item
        QObject* parentObject;  // the accessible's parent's object
        bool windowActive;      // for a state change of the window: whether it says it is active
    };

    void SetUp() override
    {
        FormTest::SetUp();
        QApplication::setActiveWindow(Form1->Handle());
        told().clear();
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        FormTest::TearDown();
    }

    static std::vector<Told>& told()
    {
        static std::vector<Told> events;
        return events;
    }
    static std::vector<Told> OfType(QAccessible::Event type)
    {
        std::vector<Told> found;
        for (const Told& t : told())
            if (t.type == type)
                found.push_back(t);
        return found;
    }
    // The window telling it became active (a screen reader reads its title then).
    bool WindowSaidActive() const
    {
        for (const Told& t : told())
            if (t.type == QAccessible::StateChanged && t.object == Form1->Handle() && t.windowActive)
                return true;
        return false;
    }
    // The sentences announced, in order.
    static std::vector<std::string> Announced()
    {
        std::vector<std::string> sentences;
        for (const Told& t : OfType(QAccessible::ObjectShow))
            if (t.role == QAccessible::Notification)
                sentences.push_back(t.name);
        return sentences;
    }

    TAccessibilityOn on_{[](QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        Told t{event->type(), QAccessible::NoRole, "", false, nullptr, nullptr, false};
        if (about) {
            t.valid = about->isValid();
            if (t.valid) {
                t.role = about->role();
                t.name = about->text(QAccessible::Name).toStdString();
                t.object = about->object();
                if (QAccessibleInterface* parent = about->parent())
                    t.parentObject = parent->object();
                t.windowActive = about->state().active;
            }
        }
        told().push_back(t);
    }};
};

TEST_F(ScreenReader, EveryOpeningOfThePicturesMenuFocusesItsFirstItemInTheMenuThatIsOpen)
{
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        told().clear();
        Form1->Button1->Handle()->setFocus();
        QTest::keyClick(Form1->Button1->Handle(), Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const std::vector<Told> focus = OfType(QAccessible::Focus);
        ASSERT_FALSE(focus.empty());
        const Told& item = focus.back();
        EXPECT_TRUE(item.valid);  // an item still tied to an earlier, deleted menu is not
        EXPECT_EQ(item.role, QAccessible::MenuItem);
        EXPECT_EQ(item.name, "開啟圖片…");
        EXPECT_EQ(item.parentObject, menu);
        // Down reaches the next item, in the same menu.
        told().clear();
        QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_FALSE(OfType(QAccessible::Focus).empty());
        EXPECT_EQ(OfType(QAccessible::Focus).back().name, "還原肖像");
        EXPECT_EQ(OfType(QAccessible::Focus).back().parentObject, menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// The window's platform window hands its focus to a menu and gets it back as the X11 platform
// does: out for the menu, then in, once the menu's window is gone, for no reason of the menu's.
TEST_F(ScreenReader, AMenuOpeningAndClosingLeavesTheWindowQuietAndSaysWhereTheFocusIsBack)
{
    struct Case {
        const char* focus;
        const char* spoken;  // the name of what is told as focused once the menu is gone
    };
    for (const Case& c : {Case{"Button2", "用tcolor寫顏色 24bit"}, Case{"ColorGrid1", "紅 0 綠 0 藍 255，前景"},
                          Case{"Memo1", "色盤清單"}}) {
        SCOPED_TRACE(c.focus);
        QWidget* focus = Form1->FindControl(c.focus)->Handle();
        focus->setFocus();
        QApplication::processEvents();
        QWindow* window = Form1->Handle()->windowHandle();
        ASSERT_NE(window, nullptr);
        told().clear();
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(window, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(window, &in);
        QApplication::processEvents();
        EXPECT_FALSE(WindowSaidActive());
        const std::vector<Told> focused = OfType(QAccessible::Focus);
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_EQ(focused[0].name, c.spoken);
    }
    // Activation that has nothing to do with a menu is told as before.
    told().clear();
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Form1->Handle()->windowHandle(), &in);
    QApplication::processEvents();
    EXPECT_TRUE(WindowSaidActive());
    EXPECT_TRUE(OfType(QAccessible::Focus).empty());
}

TEST_F(ScreenReader, OpeningTheMenuFromTheKeyboardAndEscapingItToldNoWindowActivation)
{
    Form1->Button3->Handle()->setFocus();
    QApplication::processEvents();
    told().clear();
    QTest::keyClick(Form1->Button3->Handle(), Qt::Key_Menu);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(WindowSaidActive());
}

TEST_F(ScreenReader, TheFillsAndTheListingSayWhatTheyDidInOneSentence)
{
    struct Case {
        const char* button;
        int foreground;  // the grid's foreground cell for the click
        const char* sentence;
    };
    const Case cases[] = {
        {"Button2", 12, "圖片已塗滿紅 0 綠 0 藍 255，現為 24 位元全彩。"},
        {"Button3", 12, "圖片已塗滿紅 0 綠 0 藍 255，現為 8 位元調色盤。"},
        {"Button2", 9, "圖片已塗滿紅 255 綠 0 藍 0，現為 24 位元全彩。"},
        {"Button5", 12, "清單加入了 256 行，現在共有 256 行。"},
        {"Button5", 12, "清單加入了 256 行，現在共有 512 行。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.sentence);
        Form1->ColorGrid1->SetForegroundIndex(c.foreground);
        told().clear();
        static_cast<TButton*>(Form1->FindControl(c.button))->Click();
        EXPECT_EQ(Announced(), std::vector<std::string>{c.sentence});
        // The announcement is a notification that shows nothing: no widget stands behind it.
        const std::vector<Told> shown = OfType(QAccessible::ObjectShow);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].parentObject, Form1->Handle());
        EXPECT_EQ(qobject_cast<QWidget*>(shown[0].object), nullptr);
    }
    // A line the user typed at the end counts in what the list holds.
    QTest::keyClick(Form1->Memo1->Handle(), Qt::Key_Return);
    QTest::keyClicks(Form1->Memo1->Handle(), "x");
    told().clear();
    Form1->Button5->Click();
    EXPECT_EQ(Announced(), std::vector<std::string>{"清單加入了 256 行，現在共有 769 行。"});
}

TEST_F(ScreenReader, AClickThatOpenedABoxAnnouncesNothingForTheBoxSaysItAll)
{
    // A handler that waits for the user as a message box does, and fills the picture meanwhile.
    Form1->Button1->OnClick = [](TObject*) {
        const TUserWait box;
        Form1->Button2->OnClick(Form1->Button2);
    };
    Form1->Button1->Click();
    EXPECT_TRUE(Announced().empty());
    // Without the wait, the same fill is told.
    Form1->Button1->OnClick = [](TObject*) { Form1->Button2->OnClick(Form1->Button2); };
    Form1->Button1->Click();
    EXPECT_EQ(Announced(), std::vector<std::string>{"圖片已塗滿紅 0 綠 0 藍 255，現為 24 位元全彩。"});
}

}  // namespace
