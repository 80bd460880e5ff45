#include "Additions.h"

#include "ClickCost.h"
#include "GridMenu.h"
#include "PictureMenu.h"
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
    std::vector<std::unique_ptr<TPictureMenu>> pictureMenus;
    std::vector<std::unique_ptr<TGridMenu>> gridMenus;
    std::vector<std::unique_ptr<TClickCostWatch>> costs;
};

}  // namespace

void AttachAdditions(TForm& form)
{
    LeaveMessageWaitsOut();
    auto additions = std::make_unique<TAdditions>();
    for (const auto& control : form.Controls()) {
        if (auto* image = dynamic_cast<TImage*>(control.get())) {
            additions->readouts.push_back(std::make_unique<TPixelReadout>(*image));
            additions->pictureMenus.push_back(std::make_unique<TPictureMenu>(*image));
        } else if (auto* grid = dynamic_cast<TColorGrid*>(control.get())) {
            additions->gridMenus.push_back(std::make_unique<TGridMenu>(*grid));
        } else if (auto* button = dynamic_cast<TButton*>(control.get())) {
            additions->costs.push_back(std::make_unique<TClickCostWatch>(*button));
        }
    }
    form.Attach(std::move(additions));
}
