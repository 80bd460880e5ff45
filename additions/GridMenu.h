// The colour grid's context menu: export its 16 colours as a GIMP palette.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class TColorGrid;

// Opens where the grid asks for a context menu (its OnContextPopup) while it lives.
class TGridMenu : public QObject {
public:
    explicit TGridMenu(TColorGrid& grid);
    ~TGridMenu() override;

private:
    void Popup(QPoint global, bool fromKeyboard);
    void ExportColors();

    TColorGrid& grid_;
    QPointer<QMenu> open_;
};
