#include "FormFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

namespace {

using Desktop = FormTest;

QString NameOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

TEST_F(Desktop, EveryControlHasAnAccessibleName)
{
    for (TButton* button : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button5})
        EXPECT_EQ(NameOf(button->Handle()).toStdString(), button->Caption());
    EXPECT_EQ(NameOf(Form1->Image1->Handle()).toStdString(), "肖像圖片");
    EXPECT_EQ(NameOf(Form1->Memo1->Handle()).toStdString(), "色盤清單");
    EXPECT_EQ(NameOf(Form1->ColorGrid1->Handle()).toStdString(), "顏色格");
    EXPECT_EQ(NameOf(Form1->Handle()).toStdString(), "測試");
}

// The window carries the desktop icon's drawing: the grid with blue cell 12 marked, at the sizes
// it is installed at.
TEST_F(Desktop, TheWindowsIconIsTheDesktopIconsDrawing)
{
    const QIcon icon = QApplication::windowIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}, {256, 256}}));
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(large.size(), QSize(256, 256));
    EXPECT_EQ(large.pixel(44, 212), qRgb(0, 0, 255));    // cell 12, inside its frame
    EXPECT_EQ(large.pixel(212, 44), qRgb(128, 128, 0));  // cell 3
    EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0);             // the rounded corner is clear
}

TEST_F(Desktop, EachGridCellSaysItsColourAndWhetherItIsTheForeground)
{
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Form1->ColorGrid1->Handle());
    ASSERT_EQ(grid->childCount(), 16);
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 0");
    EXPECT_EQ(grid->child(8)->text(QAccessible::Name).toStdString(), "紅 128 綠 128 藍 128");
    EXPECT_EQ(grid->child(12)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 255，前景");
    EXPECT_TRUE(grid->child(12)->state().selected);
    EXPECT_FALSE(grid->child(3)->state().selected);
    EXPECT_EQ(grid->indexOfChild(grid->child(7)), 7);
    EXPECT_EQ(grid->indexOfChild(grid), -1);
    EXPECT_EQ(grid->child(16), nullptr);
    // A cell is a leaf of the grid, in the grid's window.
    QAccessibleInterface* cell = grid->child(5);
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_TRUE(cell->isValid());
    EXPECT_EQ(cell->object(), nullptr);  // a cell is drawn by the grid, not a widget of its own
    EXPECT_EQ(cell->role(), QAccessible::ListItem);
    EXPECT_EQ(cell->childCount(), 0);
    EXPECT_EQ(cell->child(0), nullptr);
    EXPECT_EQ(cell->indexOfChild(grid), -1);
    EXPECT_EQ(cell->childAt(0, 0), nullptr);
    EXPECT_EQ(cell->window(), Form1->Handle()->windowHandle());
    cell->setText(QAccessible::Name, "x");  // a cell's name is its colour's, not to be set
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "紅 128 綠 0 藍 128");
    EXPECT_EQ(cell->text(QAccessible::Description), QString());

    Form1->ColorGrid1->Handle()->setFocus();
    QTest::keyClick(Form1->ColorGrid1->Handle(), Qt::Key_Right);
    EXPECT_EQ(grid->child(13)->text(QAccessible::Name).toStdString(), "紅 255 綠 0 藍 255，前景");
    EXPECT_EQ(grid->child(12)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 255");
    EXPECT_EQ(grid->focusChild(), grid->child(13));
    // A cell's place on screen is where it is drawn.
    EXPECT_EQ(grid->child(13)->rect().topLeft(), Form1->ColorGrid1->Handle()->mapToGlobal(QPoint(34, 84)));
}

TEST_F(Desktop, TheGridShowsWhenItHasTheFocus)
{
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* grid = Form1->ColorGrid1->Handle();
    Form1->Button1->Handle()->setFocus();
    const QImage without = grid->grab().toImage();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    const QImage with = grid->grab().toImage();
    EXPECT_NE(with, without);
    // The mark stays on the foreground cell: the other cells look as they did.
    EXPECT_EQ(with.copy(0, 0, 136, 84), without.copy(0, 0, 136, 84));
}

TEST_F(Desktop, TheListTakesTextFromTheInputMethod)
{
    QWidget* memo = Form1->Memo1->Handle();
    EXPECT_TRUE(memo->testAttribute(Qt::WA_InputMethodEnabled));
    memo->setFocus();
    QInputMethodEvent composing(QString::fromUtf8("ㄘㄜˋ"), {});
    QApplication::sendEvent(memo, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("測試"));
    QApplication::sendEvent(memo, &commit);
    ASSERT_EQ(Form1->Memo1->Lines()->Count(), 1);
    EXPECT_EQ(Form1->Memo1->Lines()->Strings(0), "測試");
}

TEST_F(Desktop, TheListingCannotBeUndoneButTheUsersOwnTypingCan)
{
    QWidget* memo = Form1->Memo1->Handle();
    memo->setFocus();
    QTest::keyClicks(memo, "ab");
    Form1->Button5->Click();
    auto* document = memo->findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_EQ(Form1->Memo1->Lines()->Count(), 257);
    EXPECT_EQ(Form1->Memo1->Lines()->Strings(0), "ab");
    QTest::keyClicks(memo, "c");
    EXPECT_TRUE(document->isUndoAvailable());
}

}  // namespace
