#include "Additions.h"

#include "ClickCost.h"
#include "GridMenu.h"
#include "Inspector.h"
#include "PictureMenu.h"
#include "PixelReadout.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "TImage.h"

#include <memory>
#include <vector>

namespace {

// What the form keeps of its additions. The image's hooks lead to them, so they come off first.
class TAdditions : public TObject {
public:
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

    std::vector<TImage*> images;
    std::vector<std::unique_ptr<TPixelReadout>> readouts;
    std::vector<std::unique_ptr<TInspector>> inspectors;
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
            additions->pictureMenus.push_back(std::make_unique<TPictureMenu>(*image, [inspector] { inspector->Open(); }));
        } else if (auto* grid = dynamic_cast<TColorGrid*>(control.get())) {
            additions->gridMenus.push_back(std::make_unique<TGridMenu>(*grid));
        } else if (auto* button = dynamic_cast<TButton*>(control.get())) {
            additions->costs.push_back(std::make_unique<TClickCostWatch>(*button));
        }
    }
    form.Attach(std::move(additions));
}
