// The picture's context menu, and the window's keys that open it.
#pragma once

#include "WindowHook.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class TImage;
class TPictureOpener;

// The menu of a picture: with an opener, open a picture (Ctrl+O anywhere in its window) and go
// back to the stored portrait; copy it, save it (Ctrl+S anywhere in its window), export its
// palette as a GIMP palette, open the inspector (Ctrl+I anywhere in its window) when one is
// given, About. The right button opens it on the picture; the Menu key and
// Shift+F10 open it from anywhere in the window, unless the control with the focus has a
// context menu of its own (the list's, the grid's).
class TPictureMenu : public QObject {
public:
    // `openInspector` opens the inspector; without it the menu has no such item.
    explicit TPictureMenu(TImage& image, TPictureOpener* opener = nullptr, std::function<void()> openInspector = {});
    ~TPictureMenu() override;

    // Opens the menu at `global`, a point on the screen, its first item chosen when the keyboard
    // asked for it; returns at once, and the menu stays open until an item is chosen or it is
    // closed.
    void Popup(QPoint global, bool fromKeyboard);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* Action(const char* text, const char* name, void (TPictureMenu::*run)());
    void OpenPicture();
    void RestorePortrait();
    void Copy();
    void Save();
    void ExportPalette();
    void About();
    void OpenInspector();

    TImage& image_;
    TPictureOpener* opener_;
    QPointer<QMenu> menu_;  // the picture's, which goes with it
    QAction* openPicture_ = nullptr;
    QAction* restore_ = nullptr;
    QAction* copy_;
    QAction* save_;
    QAction* palette_;
    QAction* about_;
    std::function<void()> openInspector_;
    QAction* inspector_ = nullptr;
    // The window's keys reach the picture through its window: the picture takes no focus, so as
    // not to change the window's tab order. Made last: it moves the shortcuts to the window.
    std::unique_ptr<TWindowHook> window_;
};
