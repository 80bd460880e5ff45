#include "Additions.h"

#include "Announcer.h"
#include "ClickCost.h"
#include "ClickNews.h"
#include "GridMenu.h"
#include "PictureMenu.h"
#include "PixelReadout.h"
#include "PopupFocus.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "TImage.h"
#include "TMemo.h"

#include <memory>
#include <vector>

namespace {

// What the form keeps of its additions. The news of the clicks wrap the costs' hooks, so they
// come after them and go before them.
class TAdditions : public TObject {
public:
    explicit TAdditions(QWidget& window) : announcer(window), popupFocus(window) {}

    TAnnouncer announcer;
    TPopupFocus popupFocus;
    std::vector<std::unique_ptr<TPixelReadout>> readouts;
    std::vector<std::unique_ptr<TPictureMenu>> pictureMenus;
    std::vector<std::unique_ptr<TGridMenu>> gridMenus;
    std::vector<std::unique_ptr<TClickCostWatch>> costs;
    std::vector<std::unique_ptr<TClickNews>> news;
};

}  // namespace

void AttachAdditions(TForm& form)
{
    LeaveMessageWaitsOut();
    auto additions = std::make_unique<TAdditions>(*form.Handle());
    TImage* picture = nullptr;
    TMemo* list = nullptr;
    std::vector<TButton*> buttons;
    for (const auto& control : form.Controls()) {
        if (auto* image = dynamic_cast<TImage*>(control.get())) {
            picture = picture ? picture : image;
            additions->readouts.push_back(std::make_unique<TPixelReadout>(*image));
            additions->pictureMenus.push_back(std::make_unique<TPictureMenu>(*image));
        } else if (auto* grid = dynamic_cast<TColorGrid*>(control.get())) {
            additions->gridMenus.push_back(std::make_unique<TGridMenu>(*grid));
        } else if (auto* button = dynamic_cast<TButton*>(control.get())) {
            additions->costs.push_back(std::make_unique<TClickCostWatch>(*button));
            buttons.push_back(button);
        } else if (auto* memo = dynamic_cast<TMemo*>(control.get())) {
            list = list ? list : memo;
        }
    }
    // What a click did is told of the window's picture and list, the first of each.
    if (picture)
        for (TButton* button : buttons)
            additions->news.push_back(std::make_unique<TClickNews>(*button, additions->announcer, *picture, list));
    form.Attach(std::move(additions));
}
