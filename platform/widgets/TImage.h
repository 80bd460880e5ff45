// TImage: shows a picture, stretched over its bounds or whole inside them, hard-edged where the
// screen scales; tells whoever listens when the picture changes or is about to change its format,
// which picture pixel the pointer is over, and when a context menu is asked for on it.
#pragma once

#include "TControl.h"
#include "TPicture.h"

#include <functional>

class QObject;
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

    // How many times the picture has been made over for the screen (copied, or reduced to the
    // shown area); for the tests.
    int ShownPictureBuilds() const;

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

    // Raised just before the picture's pixel format changes, by whatever changes it, with the
    // bitmap still in its old format and the format it goes to.
    std::function<void(TObject* sender, const TBitmap& before, TPixelFormat to)> OnPixelFormatChanging;

    // Raised at each move of the pointer over the picture, with the picture pixel under it,
    // counted from the top left, and the pointer's point on the screen. The pixel is the one
    // whose area holds the pointer's exact position, at any scale of the screen: at a scale of 2
    // both halves of a doubled pixel are that pixel, the right half of pixel x is not x + 1, and
    // the far halves of the last column and the bottom row, which Qt hands to the window, count.
    std::function<void(TObject* sender, int x, int y, int screenX, int screenY)> OnPointerPixel;
    // Raised when the pointer, last over the picture, leaves it.
    TNotifyEvent OnPointerLeave;
    // Raised when the pointer rests on the picture (a tooltip is asked for) with the pixel of its
    // last move and the point on the screen of the request. While a handler is set, a pointer at
    // rest just outside the picture, where Qt rounds the request onto it, gets no tooltip.
    std::function<void(TObject* sender, int x, int y, int screenX, int screenY)> OnPointerRest;

protected:
    void ConstrainSize(int& width, int& height) const override;
    // A picture shown whole is shown again for the new bounds.
    void ApplyBounds() override;

private:
    void PictureChanged();
    // Has the widget make the picture over for the screen, at the size it is shown at, when it
    // next paints.
    void UpdateShownPicture();
    // Hands the widget the picture as the screen shows it, and tells OnPictureChange.
    void ShowPictureOnScreen();

    TPicture picture_;
    bool autoSize_ = false;
    QObject* pointer_;  // watches the pointer over the widget and its window; the widget's child
    TImageFit fit_ = TImageFit::Stretch;
};
