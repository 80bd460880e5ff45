#include "PictureMenu.h"

#include "AboutBox.h"
#include "MenuKeys.h"
#include "PictureFiles.h"
#include "TApplication.h"
#include "TImage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

TPictureMenu::TPictureMenu(TImage& image) : image_(image)
{
    copy_ = Action("複製圖片", "CopyPicture", &TPictureMenu::Copy);
    save_ = Action("儲存圖片…", "SavePicture", &TPictureMenu::Save);
    save_->setShortcut(QKeySequence::Save);
    save_->setShortcutContext(Qt::WindowShortcut);
    palette_ = Action("匯出 8 位元調色盤（GIMP 調色盤）…", "ExportPalette", &TPictureMenu::ExportPalette);
    about_ = Action("關於 pixel-paths…", "About", &TPictureMenu::About);
    image.Handle()->installEventFilter(this);
    HookWindow();
}

TPictureMenu::~TPictureMenu()
{
    if (window_)
        window_->removeAction(save_);
    delete open_;
}

QAction* TPictureMenu::Action(const char* text, const char* name, void (TPictureMenu::*run)())
{
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(name);
    // An error (a file that cannot be written) is shown in a message box, as a click's is.
    connect(action, &QAction::triggered, this, [this, run] { Application->Dispatch([this, run] { (this->*run)(); }); });
    return action;
}

// The window's keys reach the picture through its window: the picture takes no focus, so as
// not to change the window's tab order.
void TPictureMenu::HookWindow()
{
    QWidget* window = image_.Handle()->window();
    if (window == window_)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        window_->removeAction(save_);
    }
    window_ = window == image_.Handle() ? nullptr : window;
    if (window_) {
        window_->installEventFilter(this);
        window_->addAction(save_);
    }
}

void TPictureMenu::Popup(QPoint global, bool fromKeyboard)
{
    delete open_;
    auto* menu = new QMenu(image_.Handle());
    menu->setObjectName("PictureMenu");
    menu->setAccessibleName(QString::fromUtf8("圖片選單"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(copy_);
    menu->addAction(save_);
    menu->addAction(palette_);
    menu->addSeparator();
    menu->addAction(about_);
    open_ = menu;
    menu->popup(global);
    if (fromKeyboard)
        menu->setActiveAction(copy_);
}

bool TPictureMenu::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* picture = image_.Handle();
    // Only for the few events that open the menu: the window's every event passes through here.
    const auto centre = [picture] { return picture->mapToGlobal(picture->rect().center()); };
    if (watched == picture) {
        if (event->type() == QEvent::ParentChange) {
            HookWindow();
        } else if (event->type() == QEvent::ContextMenu) {
            const auto* menu = static_cast<QContextMenuEvent*>(event);
            const bool mouse = menu->reason() == QContextMenuEvent::Mouse;
            Popup(mouse ? menu->globalPos() : centre(), !mouse);
            return true;
        }
        return false;
    }
    if (watched != window_)
        return false;
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key, where the window system makes it a context menu event, and what no
        // control with the focus took: a button has no menu of its own.
        Popup(centre(), true);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsMenuKey(*key) || key->isAutoRepeat() || QApplication::activePopupWidget())
            return false;
        // Offered first to the control with the focus, so the list opens its own menu; when it
        // has none the event comes up to the window, and the branch above opens the picture's.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != window_ && window_->isAncestorOf(focus)) {
            const QPoint at = focus->rect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key->modifiers());
            QApplication::sendEvent(focus, &menu);
        } else {
            Popup(centre(), true);
        }
        return true;
    }
    return false;
}

void TPictureMenu::Copy()
{
    CopyPicture(*image_.Picture()->Bitmap());
}

void TPictureMenu::Save()
{
    SavePictureAs(image_.Handle()->window(), *image_.Picture()->Bitmap());
}

void TPictureMenu::ExportPalette()
{
    const TPalette& palette = image_.Picture()->Bitmap()->Palette();
    ExportPaletteAs(image_.Handle()->window(), palette, "索引", QString::fromUtf8("匯出 8 位元調色盤"),
                    QString::fromUtf8("半色調調色盤.gpl"));
}

void TPictureMenu::About()
{
    ShowAboutBox(image_.Handle()->window());
}
