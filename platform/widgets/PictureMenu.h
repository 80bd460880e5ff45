// The picture's context menu, and the window's keys that open it.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class TImage;

// The menu of a picture: copy it, save it (Ctrl+S anywhere in its window), export its palette
// as a GIMP palette, About. The right button opens it on the picture; the Menu key and
// Shift+F10 open it from anywhere in the window, unless the control with the focus has a
// context menu of its own (the list's, the grid's).
class TPictureMenu : public QObject {
public:
    explicit TPictureMenu(TImage& image);
    ~TPictureMenu() override;

    // Opens the menu at `global`, a point on the screen, its first item chosen when the keyboard
    // asked for it; returns at once, and the menu stays open until an item is chosen or it is
    // closed.
    void Popup(QPoint global, bool fromKeyboard);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HookWindow();
    QAction* Action(const char* text, const char* name, void (TPictureMenu::*run)());
    void Copy();
    void Save();
    void ExportPalette();
    void About();

    TImage& image_;
    QPointer<QWidget> window_;
    QPointer<QMenu> open_;
    QAction* copy_;
    QAction* save_;
    QAction* palette_;
    QAction* about_;
};
