#include "Additions.h"

#include "Announcer.h"
#include "BusyCursor.h"
#include "ClickCost.h"
#include "ClickNews.h"
#include "GridMenu.h"
#include "Inspector.h"
#include "PictureMenu.h"
#include "PictureOpening.h"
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

// What the form keeps of its additions. The image's hooks lead to them, so they come off first;
// the news of the clicks wrap the costs' hooks, so they come after them and go before them.
class TAdditions : public TObject {
public:
    explicit TAdditions(QWidget& window) : announcer(window), popupFocus(window) {}
    ~TAdditions() override
    {
        for (TImage* image : images) {
            image->OnPictureChange = nullptr;
            image->OnPointerPixel = nullptr;
            image->OnPointerRest = nullptr;
            image->OnPointerLeave = nullptr;
            image->OnPixelFormatChanging = nullptr;
        }
    }

    TAnnouncer announcer;
    TPopupFocus popupFocus;
    std::vector<TImage*> images;
    std::vector<std::unique_ptr<TPixelReadout>> readouts;
    std::vector<std::unique_ptr<TInspector>> inspectors;
    std::vector<std::unique_ptr<TPictureOpener>> openers;
    std::vector<std::unique_ptr<TPictureMenu>> pictureMenus;
    std::vector<std::unique_ptr<TGridMenu>> gridMenus;
    std::vector<std::unique_ptr<TClickCostWatch>> costs;
    // After the costs, so that they go first and hand each button back its cost watch; the news
    // wrap the busy cursor in turn.
    std::vector<std::unique_ptr<TBusyClicks>> busyClicks;
    std::vector<std::unique_ptr<TClickNews>> news;
};

}  // namespace

void AttachAdditions(TForm& form, const std::string& pictureFile)
{
    LeaveMessageWaitsOut();
    auto additions = std::make_unique<TAdditions>(*form.Handle());
    TImage* picture = nullptr;
    TMemo* list = nullptr;
    std::vector<TButton*> buttons;
    for (const auto& control : form.Controls()) {
        if (auto* image = dynamic_cast<TImage*>(control.get())) {
            picture = picture ? picture : image;
            auto* readout = additions->readouts.emplace_back(std::make_unique<TPixelReadout>(*image)).get();
            additions->images.push_back(image);
            auto* inspector = additions->inspectors.emplace_back(std::make_unique<TInspector>(*image)).get();
            image->OnPictureChange = [readout, inspector](TObject*) {
                readout->PictureChanged();
                inspector->PictureChanged();
            };
            image->OnPixelFormatChanging = [inspector](TObject*, const TBitmap& before, TPixelFormat to) {
                inspector->FormatChanging(before, to);
            };
            image->OnPointerPixel = [readout, inspector](TObject*, int x, int y, int screenX, int screenY) {
                readout->PointerAt({x, y}, {screenX, screenY});
                inspector->PointAt({x, y});
            };
            image->OnPointerRest = [readout](TObject*, int x, int y, int screenX, int screenY) {
                readout->PointerRest({x, y}, {screenX, screenY});
            };
            image->OnPointerLeave = [readout](TObject*) { readout->PointerLeft(); };
            auto* opener = additions->openers.emplace_back(std::make_unique<TPictureOpener>(*image)).get();
            additions->pictureMenus.push_back(
                std::make_unique<TPictureMenu>(*image, opener, [inspector] { inspector->Open(); }));
        } else if (auto* grid = dynamic_cast<TColorGrid*>(control.get())) {
            additions->gridMenus.push_back(std::make_unique<TGridMenu>(*grid));
        } else if (auto* button = dynamic_cast<TButton*>(control.get())) {
            additions->costs.push_back(std::make_unique<TClickCostWatch>(*button));
            // Around the cost's meter, so that the cursor's change is not counted in the click.
            additions->busyClicks.push_back(std::make_unique<TBusyClicks>(*button));
            buttons.push_back(button);
        } else if (auto* memo = dynamic_cast<TMemo*>(control.get())) {
            list = list ? list : memo;
        }
    }
    // What a click did is told of the window's picture and list, the first of each.
    if (picture)
        for (TButton* button : buttons)
            additions->news.push_back(std::make_unique<TClickNews>(*button, additions->announcer, *picture, list));
    if (!pictureFile.empty() && !additions->openers.empty())
        additions->openers.front()->OpenWhenShown(pictureFile);
    form.Attach(std::move(additions));
}
