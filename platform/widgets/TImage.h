// TImage: shows a picture, one screen pixel per picture pixel, hard-edged where the screen
// scales. The pointer resting on it shows the pixel under it; its context menu (the right
// button, or the Menu key and Shift+F10 anywhere in its window) copies and saves it.
#pragma once

#include "TControl.h"
#include "TPicture.h"

#include <memory>

class TPictureMenu;
class TPixelReadout;

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }

    TPicture* Picture() { return &picture_; }

    // On: the control takes the picture's size whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    // Paints the picture now, before returning, as its pixels are: what the canvas and the scan
    // lines wrote shows from here on. (A change of format or a new picture shows by itself.)
    void Repaint();

    // The description sets Stretch = True: the picture is drawn scaled to the control's bounds,
    // which AutoSize makes the picture's own size.
    void ReadProperty(const DescProperty& property, TReader& reader) override;

protected:
    void ConstrainSize(int& width, int& height) const override;

private:
    void PictureChanged();
    // Turns the picture into what the screen shows.
    void Convert();

    TPicture picture_;
    bool autoSize_ = false;
    // The pixel under the pointer as a tooltip and the picture's accessible description.
    std::unique_ptr<TPixelReadout> readout_;
    // The context menu: copy, save, the palette, About; the window's keys for it.
    std::unique_ptr<TPictureMenu> menu_;
};
