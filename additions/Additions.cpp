#include "Additions.h"

#include "BusyCursor.h"
#include "ClickCost.h"
#include "GridMenu.h"
#include "PictureMenu.h"
#include "PictureOpening.h"
#include "PixelReadout.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "TImage.h"

#include <memory>
#include <vector>

namespace {

// What the form keeps of its additions.
class TAdditions : public TObject {
public:
    std::vector<std::unique_ptr<TPixelReadout>> readouts;
    std::vector<std::unique_ptr<TPictureOpener>> openers;
    std::vector<std::unique_ptr<TPictureMenu>> pictureMenus;
    std::vector<std::unique_ptr<TGridMenu>> gridMenus;
    std::vector<std::unique_ptr<TClickCostWatch>> costs;
    // After the costs, so that they go first and hand each button back its cost watch.
    std::vector<std::unique_ptr<TBusyClicks>> busyClicks;
};

}  // namespace

void AttachAdditions(TForm& form, const std::string& pictureFile)
{
    LeaveMessageWaitsOut();
    auto additions = std::make_unique<TAdditions>();
    for (const auto& control : form.Controls()) {
        if (auto* image = dynamic_cast<TImage*>(control.get())) {
            additions->readouts.push_back(std::make_unique<TPixelReadout>(*image));
            additions->openers.push_back(std::make_unique<TPictureOpener>(*image));
            additions->pictureMenus.push_back(std::make_unique<TPictureMenu>(*image, additions->openers.back().get()));
        } else if (auto* grid = dynamic_cast<TColorGrid*>(control.get())) {
            additions->gridMenus.push_back(std::make_unique<TGridMenu>(*grid));
        } else if (auto* button = dynamic_cast<TButton*>(control.get())) {
            additions->costs.push_back(std::make_unique<TClickCostWatch>(*button));
            // Around the cost's meter, so that the cursor's change is not counted in the click.
            additions->busyClicks.push_back(std::make_unique<TBusyClicks>(*button));
        }
    }
    if (!pictureFile.empty() && !additions->openers.empty())
        additions->openers.front()->OpenWhenShown(pictureFile);
    form.Attach(std::move(additions));
}
