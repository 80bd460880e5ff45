// The picture's menu and the grid's: copy, save, the palettes, About; by mouse and by keyboard.
#include "PictureMenu.h"

#include "BmpWriter.h"
#include "ClickCost.h"
#include "FormFixture.h"
#include "PaletteFile.h"
#include "PixelHelpers.h"
#include "Resources.h"
#include "SaveDialog.h"
#include "ScratchFolder.h"
#include "Version.h"
#include "seams/TWriteFault.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as no bytes at all, so callers that need the
// file to exist must check for an empty result.
std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string ReadText(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// The window, and a folder of its own to save into.
class Menus : public ActiveFormTest {
protected:
    // A test that stops at a failed ASSERT can leave its menu open. It is closed here, before the
    // base class takes its own things down, so that it cannot reach into the next test.
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ActiveFormTest::TearDown();
    }

    QString Folder() const { return QString::fromStdString(folder_.Path().string()); }
    QString In(const std::string& name) const { return QString::fromStdString((folder_ / name).string()); }
    std::vector<std::string> Names() const { return folder_.Names(); }

    QWidget* Image() const { return Form1->Image1->Handle(); }
    // Null when no popup is up, and also when the popup is not a menu.
    static QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // The right button on the picture.
    void RightClick(QWidget* widget, QPoint at)
    {
        // The context menu event is sent outright, in place of a press and release of the button.
        // sendEvent returns once the event is handled and the tests look for the popup straight
        // after, so the menu has to open without blocking: one run with exec() would hold this
        // call until it closed.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &menu);
    }

    // Chooses the picture menu's item `name` with the mouse.
    void Choose(const char* name)
    {
        RightClick(Image(), {100, 100});
        QMenu* menu = OpenPopup();
        // A failed ASSERT here returns from Choose only. The calling test runs on, and its own
        // checks then fail as well.
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        // Items are found by object name, so a change to a caption does not break the tests that
        // choose them.
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                action = a;
        ASSERT_NE(action, nullptr) << name;
        // The click lands where the menu has laid the item out, so it takes the same path as a
        // user's click.
        const QRect at = menu->actionGeometry(action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    }

    // GoogleTest makes a new fixture object for each test, so the files one test saves are not in
    // the folder the next one lists.
    ScratchFolder folder_{"pixel-paths-menus"};
};

std::vector<std::string> Texts(const QMenu& menu)
{
    std::vector<std::string> texts;
    // Separators are kept as a dash, so a comparison of the whole list also pins where the groups
    // begin and end.
    for (const QAction* action : menu.actions())
        texts.push_back(action->isSeparator() ? "—" : action->text().toStdString());
    return texts;
}

// The controls alone know no menu, no read-out and no cost: each comes with the additions.
TEST_F(Menus, TheControlsWithoutTheAdditionsOpenNoMenuAndCostNoClick)
{
    CloseWindow();
    // A bare window takes the place of the fixture's. Form1 must be pointed at it, because Image()
    // and the checks below reach the controls through Form1.
    form_ = std::make_unique<TForm1>(Application);
    Form1 = form_.get();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Handle()));
    RightClick(Image(), {30, 40});
    RightClick(Form1->ColorGrid1->Handle(), {5, 5});
    EXPECT_EQ(OpenPopup(), nullptr);
    Form1->Button1->Click();
    EXPECT_EQ(Messages().back(), "(0,0)的R=254 G=246 B=249");
    // With no cost to report, the tool tip is the button's hint and nothing more.
    EXPECT_EQ(Form1->Button1->Handle()->toolTip().toStdString(), Form1->Button1->Hint());
    EXPECT_FALSE(LastCost(*Form1->Button1));

    // The same window gets the additions now, so whatever differs from the checks above comes from
    // this call alone.
    AttachAdditions(*Form1);
    RightClick(Image(), {30, 40});
    ASSERT_NE(OpenPopup(), nullptr);
    EXPECT_EQ(OpenPopup()->objectName(), "PictureMenu");
    OpenPopup()->close();
    Form1->Button1->Click();
    EXPECT_TRUE(LastCost(*Form1->Button1));
}

TEST_F(Menus, TheRightButtonOnThePictureOpensItsMenuWithItsItemsNamedForScreenReaders)
{
    RightClick(Image(), {30, 40});
    QMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "PictureMenu");
    // The order matters beyond this test: the keyboard test counts its Down presses by it.
    const std::vector<std::string> texts = {"開啟圖片…", "還原肖像",  "—",
                                            "複製圖片",  "儲存圖片…", "匯出 8 位元調色盤（GIMP 調色盤）…",
                                            "檢視器",    "—",         "關於 pixel-paths…"};
    EXPECT_EQ(Texts(*menu), texts);
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Indexes into actions() count the separators: the one at 2 makes saving number 4, though it
    // is the fourth item a user can choose.
    EXPECT_EQ(menu->actions()[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "圖片選單");
    // Seven items and two separators. It is an ASSERT because the loop below asks for each child
    // by its index.
    ASSERT_EQ(accessible->childCount(), 9);
    for (int i = 0; i < 9; ++i) {
        if (texts[i] != "—") {
            EXPECT_EQ(accessible->child(i)->text(QAccessible::Name).toStdString(), texts[i]) << i;
        }
    }
    // Left open, this menu would be what OpenPopup() finds in the checks below.
    menu->close();

    // The right button elsewhere in the window opens no picture menu.
    RightClick(Form1->Button1->Handle(), {5, 5});
    RightClick(Form1->Handle(), {300, 320});
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST_F(Menus, TheMenuKeyAndShiftF10OpenTheMenuOfTheControlWithTheFocusOrElseThePictures)
{
    struct Case {
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* menu;  // the object name of the menu that opens; "" for the list's own
    };
    // Buttons have no menu of their own, so the picture's opens for them. The grid and the list
    // each bring up their own.
    const Case cases[] = {
        {"Button1", Qt::Key_Menu, Qt::NoModifier, "PictureMenu"},
        {"Button5", Qt::Key_F10, Qt::ShiftModifier, "PictureMenu"},
        {"ColorGrid1", Qt::Key_Menu, Qt::NoModifier, "GridMenu"},
        {"ColorGrid1", Qt::Key_F10, Qt::ShiftModifier, "GridMenu"},
        {"Memo1", Qt::Key_F10, Qt::ShiftModifier, ""},
        {"Memo1", Qt::Key_Menu, Qt::NoModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.key == Qt::Key_Menu ? " Menu" : " F10") +
                     (c.modifiers ? " with Shift" : ""));
        QWidget* focus = Form1->FindControl(c.focus)->Handle();
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.modifiers);
        QMenu* menu = OpenPopup();
        ASSERT_NE(menu, nullptr);
        // The list's own menu has no object name, so the empty string in the table tells it from
        // the two named menus.
        EXPECT_EQ(menu->objectName().toStdString(), c.menu);
        if (*c.menu) {
            EXPECT_TRUE(menu->activeAction());  // the first item, for the arrow keys to go on from
            EXPECT_EQ(menu->activeAction(), menu->actions().front());
        } else {
            EXPECT_TRUE(menu->actions().size() > 3);  // Undo, Copy, Select All...
        }
        // Closed before the next case moves the focus, so that each case finds only the menu its
        // own key opened.
        menu->close();
    }
    // F10 alone and Shift+Menu ask for nothing.
    Form1->Button1->Handle()->setFocus();
    QTest::keyClick(Form1->Button1->Handle(), Qt::Key_F10);
    QTest::keyClick(Form1->Button1->Handle(), Qt::Key_Menu, Qt::ShiftModifier);
    EXPECT_EQ(OpenPopup(), nullptr);
}

// Closes the next modal box with Escape once it is up, keeping its caption, the texts of its
// labels and of its licence.
void CloseBoxWhenUp(QString* title, QStringList* texts = nullptr, QString* licence = nullptr)
{
    // The pointers are captured by value because this function returns before the box is up. What
    // they point to must live until the box has closed.
    WhenModalIsUp<QDialog>([=](QDialog& box) {
        *title = box.windowTitle();
        if (texts)
            for (const QLabel* label : box.findChildren<QLabel*>())
                *texts << label->objectName() + ": " + label->text();
        if (licence)
            if (const auto* text = box.findChild<QPlainTextEdit*>("LicenceText"))
                *licence = text->toPlainText();
        // Escape comes last: the caption and texts have to be read while the box still stands.
        QTest::keyClick(&box, Qt::Key_Escape);
    });
}

TEST_F(Menus, EveryItemIsReachableFromTheKeyboard)
{
    // From the first item: Down moves on (over the separators), Enter chooses.
    for (int downs = 0; downs < 7; ++downs) {
        SCOPED_TRACE(downs);
        // Emptied in each round, so a PNG found afterwards can only come from this round's choice.
        QApplication::clipboard()->clear();
        SeenDialog seen;
        QString title;
        // The answer is arranged before the item is chosen, because the dialog opens and closes
        // while the key press below is still being handled.
        if (downs == 0 || downs == 3 || downs == 4)
            AnswerSaveDialog("", "", -1, &seen);  // cancelled
        if (downs == 6)
            CloseBoxWhenUp(&title);
        if (downs == 1)
            Form1->Button3->Click();  // for the portrait to come back from
        Form1->Button1->Handle()->setFocus();
        QTest::keyClick(Form1->Button1->Handle(), Qt::Key_Menu);
        QMenu* menu = OpenPopup();
        ASSERT_NE(menu, nullptr);
        // The menu opens with its first item active and Down skips separators, so the count of
        // presses is the count of real items passed. Three presses go from opening, over restoring
        // and copying, to saving, which is actions()[4].
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(OpenPopup(), nullptr);
        const QMimeData* clipboard = QApplication::clipboard()->mimeData();
        EXPECT_EQ(clipboard && clipboard->hasFormat("image/png"), downs == 2);
        EXPECT_EQ(seen.opened, downs == 0 || downs == 3 || downs == 4);
        EXPECT_EQ(seen.saving, downs == 3 || downs == 4);
        // The title tells the three dialogs apart; the rounds that open none must leave it empty.
        EXPECT_EQ(seen.title, downs == 0   ? "開啟圖片"
                              : downs == 3 ? "儲存圖片"
                              : downs == 4 ? "匯出 8 位元調色盤"
                                           : "");
        EXPECT_EQ(title.toStdString(), downs == 6 ? "關於 pixel-paths" : "");
        QWidget* inspector = Form1->Handle()->findChild<QWidget*>("Inspector");
        EXPECT_EQ(inspector && inspector->isVisible(), downs == 5);
        // The viewer must not outlast its round, or the next one would find it visible. In the
        // rounds that open none the pointer is null, and deleting null does nothing.
        delete inspector;
        if (downs == 1) {
            EXPECT_EQ(StorageOf(Picture()), StorageOf(StoredPicture()));  // 還原肖像
        }
    }
    EXPECT_TRUE(Names().empty());  // cancelled dialogs write nothing
}

TEST_F(Menus, CopyPutsThePictureOnTheClipboardAsAPngAtItsFormat)
{
    for (bool eightBits : {false, true}) {
        SCOPED_TRACE(eightBits ? "8 bits" : "24 bits");
        if (eightBits)
            Form1->Button4->Click();
        QApplication::clipboard()->clear();
        Choose("CopyPicture");
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(data && data->hasFormat("image/png"));
        const QByteArray png = data->data("image/png");
        // The eight bytes that open a PNG file, so the clipboard holds an encoded file and not raw
        // pixels.
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(png, "PNG");
        // An ASSERT, since the loops below read the image by these bounds.
        ASSERT_EQ(image.size(), QSize(257, 306));
        EXPECT_EQ(image.format() == QImage::Format_Indexed8, eightBits);
        // Mismatches are counted and checked once: a wrong picture gives one failure, not up to
        // 257 * 306 = 78642 of them.
        int wrong = 0;
        for (int y = 0; y < 306; ++y)
            for (int x = 0; x < 257; ++x) {
                wrong += image.pixel(x, y) != ToQRgb(Picture().PixelColor(x, y));
                // Colour alone would not show a changed index, because the palette holds some
                // colours twice: black is both entry 0 and entry 10.
                if (eightBits)
                    wrong += image.pixelIndex(x, y) != Picture().ScanLine(y)[x];
            }
        EXPECT_EQ(wrong, 0);
        if (eightBits) {
            for (int i = 0; i < 256; ++i)
                EXPECT_EQ(image.color(i), ToQRgb(Halftone(i))) << i;
        }
        EXPECT_TRUE(data->hasImage());  // for Qt programs that paste an image
    }
}

TEST_F(Menus, CtrlSOpensTheSaveDialogWhereverTheFocusIs)
{
    struct Case {
        const char* focus;
        const char* name;
    };
    for (const Case& c : {Case{"Button1", "one.bmp"}, Case{"Memo1", "two.bmp"}, Case{"ColorGrid1", "three.bmp"}}) {
        SCOPED_TRACE(c.focus);
        SeenDialog seen;
        AnswerSaveDialog(Folder(), c.name, -1, &seen);
        QWidget* focus = Form1->FindControl(c.focus)->Handle();
        QApplication::setActiveWindow(Form1->Handle());  // as the window manager does after a dialog
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        // Stops here if the key opened no dialog, since the checks below would then compare fields
        // nothing has filled.
        ASSERT_TRUE(seen.opened);
        EXPECT_TRUE(seen.saving);
        EXPECT_EQ(seen.title, "儲存圖片");
        EXPECT_EQ(seen.offeredName, "肖像.bmp");
        // Nothing has changed the picture's format in this test, so the types offered are the
        // 24-bit ones.
        EXPECT_EQ(seen.filters, (QStringList{"BMP 圖檔，24 位元 (*.bmp)", "PNG 圖檔，24 位元 RGB (*.png)"}));
        EXPECT_EQ(ReadFile(folder_ / c.name), WriteBmp(Picture()));
    }
    EXPECT_TRUE(LinesOf(*Form1->Memo1).empty());  // the key typed nothing into the list
}

TEST_F(Menus, TheFileTypeFollowsTheNamesSuffixOrElseTheChosenType)
{
    struct Case {
        const char* typed;
        // The place of the chosen type in the dialog's list: 0 is BMP, 1 is PNG.
        int filter;
        const char* saved;
        bool png;
    };
    // A .png or .bmp suffix, in either case, overrules the chosen type: "a.png" is a PNG even with
    // BMP chosen. A bare name takes the chosen type and its suffix, so "d" becomes "d.png". An
    // unknown suffix is kept and the type decides the contents: "f.pic" holds a PNG.
    const Case cases[] = {
        {"a.png", 0, "a.png", true}, {"b.bmp", 1, "b.bmp", false}, {"C.PNG", 0, "C.PNG", true},
        {"d", 1, "d.png", true},     {"e", 0, "e.bmp", false},     {"f.pic", 1, "f.pic", true},
    };
    Form1->Button3->Click();  // 8 bits
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SeenDialog seen;
        AnswerSaveDialog(Folder(), c.typed, c.filter, &seen);
        Choose("SavePicture");
        EXPECT_EQ(seen.filters, (QStringList{"BMP 圖檔，8 位元，附 256 色調色盤 (*.bmp)",
                                             "PNG 圖檔，8 位元索引色，附 256 色調色盤 (*.png)"}));
        const std::vector<std::uint8_t> file = ReadFile(folder_ / c.saved);
        ASSERT_FALSE(file.empty());
        if (c.png) {
            const QImage image = QImage::fromData(file.data(), static_cast<int>(file.size()), "PNG");
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            // Index 15 is the cube's pure blue, 10 + 36 * 0 + 6 * 0 + 5.
            EXPECT_EQ(image.pixelIndex(0, 0), 15);
            // A pixel of the bottom row, which would differ if the rows were written in the wrong
            // order.
            EXPECT_EQ(image.pixelIndex(3, 305), Picture().ScanLine(305)[3]);
        } else {
            EXPECT_EQ(file, WriteBmp(Picture()));
        }
    }
    // Capitals sort before small letters here. The full list also shows that no save left a second
    // file behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"C.PNG", "a.png", "b.bmp", "d.png", "e.bmp", "f.pic"}));
}

TEST_F(Menus, ASaveThatFailsSaysWhyAndLeavesNoPartialFile)
{
    AnswerSaveDialog(Folder(), "missing folder/picture.bmp");
    Choose("SavePicture");
    EXPECT_EQ(Messages(), std::vector<std::string>{"無法儲存「" + In("missing folder/picture.bmp").toStdString() +
                                                   "」：資料夾不存在"});
    EXPECT_TRUE(Names().empty());

    // A full disk, half-way through replacing an earlier save.
    AnswerSaveDialog(Folder(), "picture.bmp");
    Choose("SavePicture");
    // The bytes of the good save, against which both failed replacements below are measured.
    const std::vector<std::uint8_t> before = ReadFile(folder_ / "picture.bmp");
    Form1->Button2->Click();
    {
        // The fault is kept to this block, so that the read-only case further down fails for its
        // own reason. ENOSPC is the 28 in the message on Linux.
        const TWriteFault full(TWriteFault::Step::Write, ENOSPC);
        AnswerSaveDialog(Folder(), "picture.bmp");
        bool asked = false;
        AnswerReplaceQuestion(&asked);  // the dialog asks before it replaces a file
        Choose("SavePicture");
        EXPECT_TRUE(asked);
    }
    // One message from the missing folder and one from the full disk: the good save between them
    // added none.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1], "無法儲存「" + In("picture.bmp").toStdString() + "」：磁碟空間不足（錯誤碼 28）");
    EXPECT_EQ(ReadFile(folder_ / "picture.bmp"), before);
    // The old file is the only one in the folder, so the broken attempt left no temporary file
    // either.
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});

    // A file made read-only is not replaced, even by root.
    std::filesystem::permissions(folder_ / "picture.bmp", std::filesystem::perms::owner_read);
    AnswerSaveDialog(Folder(), "picture.bmp");
    bool asked = false;
    AnswerReplaceQuestion(&asked);
    Choose("SavePicture");
    EXPECT_TRUE(asked);
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[2], "無法儲存「" + In("picture.bmp").toStdString() + "」：沒有寫入這個檔案的權限");
    EXPECT_EQ(ReadFile(folder_ / "picture.bmp"), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

TEST_F(Menus, ThePaletteAndTheGridsColorsExportAsGimpPalettesInTheirOrder)
{
    AnswerSaveDialog(Folder(), "halftone");  // the suffix is added
    Choose("ExportPalette");
    const std::string halftone = ReadText(folder_ / "halftone.gpl");
    EXPECT_EQ(halftone, GimpPalette(kHalftonePalette, "索引"));
    // The line above compares against GimpPalette itself, so the opening lines are spelled out
    // here to pin the format as well.
    EXPECT_TRUE(halftone.starts_with("GIMP Palette\n  0   0   0\t索引 0\n128   0   0\t索引 1\n"));

    SeenDialog seen;
    AnswerSaveDialog(Folder(), "grid.gpl", -1, &seen);
    RightClick(Form1->ColorGrid1->Handle(), {5, 5});
    QMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "GridMenu");
    // The ASSERT also guards actions()[0] two lines on.
    ASSERT_EQ(Texts(*menu), std::vector<std::string>{"匯出 16 色（GIMP 調色盤）…"});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name).toStdString(), "顏色格選單");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    EXPECT_EQ(seen.title, "匯出顏色格的 16 色");
    EXPECT_EQ(seen.offeredName, "顏色格.gpl");
    EXPECT_EQ(seen.filters, QStringList{"GIMP 調色盤 (*.gpl)"});
    std::string expected = "GIMP Palette\n";
    for (int i = 0; i < 16; ++i) {
        // The grid shows the first eight and the last eight of the twenty stock colours, passing
        // over entries 8 to 11. Cell 7 is entry 7, cell 8 is entry 12, and cell 12 is entry 16,
        // pure blue.
        const TPaletteEntry& e = DEFAULT_PALETTE[i < 8 ? i : i + 4];
        // The longest line takes 19 bytes, as the character before the number is three bytes in
        // UTF-8, and one more for the closing null.
        char line[40];
        std::snprintf(line, sizeof line, "%3d %3d %3d\t格 %d\n", e.peRed, e.peGreen, e.peBlue, i);
        expected += line;
    }
    EXPECT_EQ(ReadText(folder_ / "grid.gpl"), expected);
    EXPECT_NE(expected.find("\n  0   0 255\t格 12\n"), std::string::npos);
    EXPECT_EQ(Form1->ColorGrid1->ForegroundIndex(), 12);  // the right button picked no cell
}

TEST_F(Menus, TheAboutBoxNamesTheVersionWhatItShowsTheLicenceAndThePortrait)
{
    QString title, licence;
    QStringList texts;
    // Arranged before the choice, because the box is modal and Choose does not return until it has
    // closed.
    CloseBoxWhenUp(&title, &texts, &licence);
    Choose("About");
    EXPECT_EQ(title.toStdString(), "關於 pixel-paths");
    const QString all = texts.join('\n');
    // This looks for one whole label, object name and text together, so the version must match to
    // the end. The checks below search the joined text for phrases within any label.
    EXPECT_TRUE(texts.contains("Name: pixel-paths " PIXEL_PATHS_VERSION)) << all.toStdString();
    EXPECT_TRUE(all.contains("24 位元全彩與 8 位元調色盤")) << all.toStdString();
    EXPECT_TRUE(all.contains("MIT 授權條款")) << all.toStdString();
    EXPECT_TRUE(all.contains("NASA") && all.contains("公有領域")) << all.toStdString();
    EXPECT_EQ(licence.toStdString(), std::string(FindResourceText("LICENSE")));
    EXPECT_TRUE(licence.startsWith("MIT License"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
