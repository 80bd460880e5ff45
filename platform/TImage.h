// TImage: shows a picture, one screen pixel per picture pixel, hard-edged where the screen
// scales.
#pragma once

#include "TControl.h"
#include "platform/graphics/TPicture.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    const char* ClassName() const override { return "TImage"; }

    TPicture* Picture() { return &picture_; }

    // On: the control takes the picture's size whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    // On: the picture is drawn scaled to the control's bounds; off: at its own size, top left.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);

    // Paints the picture now, before returning.
    void Repaint();

    void ReadProperty(const DescProperty& property, TReader& reader) override;

protected:
    void ConstrainSize(int& width, int& height) const override;

private:
    void PictureChanged();

    TPicture picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
};
