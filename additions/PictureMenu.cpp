#include "PictureMenu.h"

#include "AboutBox.h"
#include "MenuKeys.h"
#include "PictureFiles.h"
#include "PictureOpening.h"
#include "TApplication.h"
#include "TImage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

TPictureMenu::TPictureMenu(TImage& image, TPictureOpener* opener, std::function<void()> openInspector)
    : image_(image), opener_(opener), openInspector_(std::move(openInspector))
{
    if (opener) {
        openPicture_ = Action("開啟圖片…", "OpenPicture", &TPictureMenu::OpenPicture);
        openPicture_->setShortcut(QKeySequence::Open);
        openPicture_->setShortcutContext(Qt::WindowShortcut);
        restore_ = Action("還原肖像", "RestorePortrait", &TPictureMenu::RestorePortrait);
    }
    copy_ = Action("複製圖片", "CopyPicture", &TPictureMenu::Copy);
    save_ = Action("儲存圖片…", "SavePicture", &TPictureMenu::Save);
    save_->setShortcut(QKeySequence::Save);
    save_->setShortcutContext(Qt::WindowShortcut);
    palette_ = Action("匯出 8 位元調色盤（GIMP 調色盤）…", "ExportPalette", &TPictureMenu::ExportPalette);
    about_ = Action("關於 pixel-paths…", "About", &TPictureMenu::About);
    if (openInspector_) {
        inspector_ = Action("檢視器", "Inspector", &TPictureMenu::OpenInspector);
        inspector_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        inspector_->setShortcutContext(Qt::WindowShortcut);
    }
    // One menu for the picture's life: an item's accessible stays with the first menu that showed
    // it, so a new menu each time around the same items would leave a screen reader hearing
    // nothing from the second opening on.
    menu_ = new QMenu(image.Handle());
    menu_->setObjectName("PictureMenu");
    menu_->setAccessibleName(QString::fromUtf8("圖片選單"));
    if (opener_) {
        menu_->addAction(openPicture_);
        menu_->addAction(restore_);
        menu_->addSeparator();
    }
    menu_->addAction(copy_);
    menu_->addAction(save_);
    menu_->addAction(palette_);
    if (inspector_)
        menu_->addAction(inspector_);
    menu_->addSeparator();
    menu_->addAction(about_);
    image.Handle()->installEventFilter(this);
    window_ = std::make_unique<TWindowHook>(*image.Handle(), *this, [this](QWidget* from, QWidget* to) {
        for (QAction* action : {openPicture_, save_, inspector_}) {
            if (from && action)
                from->removeAction(action);
            if (to && action)
                to->addAction(action);
        }
    });
    image.OnContextPopup = [this](TObject*, int x, int y, bool fromKeyboard) { Popup({x, y}, fromKeyboard); };
}

TPictureMenu::~TPictureMenu()
{
    image_.OnContextPopup = nullptr;
    if (QWidget* window = window_->Window()) {
        for (QAction* action : {openPicture_, save_, inspector_})
            if (action)
                window->removeAction(action);
    }
    window_.reset();
    delete menu_.data();
}

QAction* TPictureMenu::Action(const char* text, const char* name, void (TPictureMenu::*run)())
{
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(name);
    // An error (a file that cannot be written) is shown in a message box, as a click's is.
    connect(action, &QAction::triggered, this, [this, run] { Application->Dispatch([this, run] { (this->*run)(); }); });
    return action;
}

void TPictureMenu::Popup(QPoint global, bool fromKeyboard)
{
    menu_->popup(global);
    if (fromKeyboard)
        menu_->setActiveAction(menu_->actions().front());
}

bool TPictureMenu::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* picture = image_.Handle();
    // Only for the few events that open the menu: the window's every event passes through here.
    const auto centre = [picture] { return picture->mapToGlobal(picture->rect().center()); };
    if (watched == picture) {
        if (event->type() == QEvent::ParentChange && window_)
            window_->Follow();
        return false;
    }
    QWidget* window = window_ ? window_->Window() : nullptr;
    if (!window || watched != window)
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
        if (focus && focus != window && window->isAncestorOf(focus)) {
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

void TPictureMenu::OpenPicture() { opener_->AskAndOpen(); }

void TPictureMenu::RestorePortrait() { opener_->RestorePortrait(); }

void TPictureMenu::Copy() { CopyPicture(*image_.Picture()->Bitmap()); }

void TPictureMenu::Save()
{
    // A picture opened from a file is offered under its own name.
    const QString stem =
        opener_ && !opener_->Path().empty() ? QFileInfo(opener_->Name()).completeBaseName() : QString::fromUtf8("肖像");
    SavePictureAs(image_.Handle()->window(), *image_.Picture()->Bitmap(), stem);
}

void TPictureMenu::ExportPalette()
{
    const TPalette& palette = image_.Picture()->Bitmap()->Palette();
    ExportPaletteAs(image_.Handle()->window(), palette, "索引", QString::fromUtf8("匯出 8 位元調色盤"),
                    QString::fromUtf8("半色調調色盤.gpl"));
}

void TPictureMenu::About() { ShowAboutBox(image_.Handle()->window()); }

void TPictureMenu::OpenInspector() { openInspector_(); }
