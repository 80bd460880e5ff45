// TImage: shows a picture, stretched over its bounds or whole inside them, hard-edged where the
// screen scales; tells whoever listens when the picture changes and when a context menu is asked
// for on it.
#pragma once

#include "TControl.h"
#include "TPicture.h"

#include <functional>

// How a picture fills the control's bounds.
enum class TImageFit {
    // Drawn over the whole control, scaled to its bounds (with AutoSize, the picture's own size).
    Stretch,
    // Shown whole inside the bounds, centred, its aspect kept: a smaller picture enlarged by the
    // largest whole factor that fits, each pixel a square block of factor x factor, a larger one
    // reduced with each shown pixel the average of the picture pixels it covers. The rest of the
    // bounds shows the form behind. AutoSize does not apply: the control keeps its bounds.
    Whole,
};

// Where a picture is drawn in its control, in the control's units.
struct TShownArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    const char* ClassName() const override { return "TImage"; }

    TPicture* Picture() { return &picture_; }

    // On: the control takes the picture's size whenever the picture changes, while it is
    // stretched; a picture shown whole keeps the control's bounds.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    // How the picture fills the bounds; Stretch unless set.
    TImageFit Fit() const { return fit_; }
    void SetFit(TImageFit fit);

    // Where the picture is drawn: the whole control when stretched, the centred part it takes
    // when whole; all zero for an empty picture or control.
    TShownArea ShownArea() const;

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
    // A picture shown whole is shown again for the new bounds.
    void ApplyBounds() override;

private:
    void PictureChanged();
    // Hands the widget the picture as the screen shows it, at the size it is shown at.
    void UpdateShownPicture();
    // Hands the widget the picture as the screen shows it, and tells OnPictureChange.
    void ShowPictureOnScreen();

    TPicture picture_;
    bool autoSize_ = false;
    TImageFit fit_ = TImageFit::Stretch;
};
