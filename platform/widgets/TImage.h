// TImage: shows a picture, one screen pixel per picture pixel, hard-edged where the screen
// scales; tells whoever listens when the picture changes and when a context menu is asked for
// on it.
#pragma once

#include "TControl.h"
#include "TPicture.h"

#include <functional>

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

    // Raised whenever what the control shows changes: a new picture, a new size or format, a
    // Repaint.
    TNotifyEvent OnPictureChange;

    // Raised when a context menu is asked for on the picture: by the right button, at the
    // pointer, or by the keyboard, at the picture's centre; (x, y) is that point on the screen.
    // Without a handler nothing opens.
    std::function<void(TObject* sender, int x, int y, bool fromKeyboard)> OnContextPopup;

protected:
    void ConstrainSize(int& width, int& height) const override;

private:
    void PictureChanged();
    // Hands the widget the picture as the screen shows it, and tells OnPictureChange.
    void ShowPictureOnScreen();

    TPicture picture_;
    bool autoSize_ = false;
};
