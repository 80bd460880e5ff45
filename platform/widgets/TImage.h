// TImage: shows a picture, one screen pixel per picture pixel, hard-edged where the screen
// scales.
#pragma once

#include "TControl.h"
#include "TPicture.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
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
};
