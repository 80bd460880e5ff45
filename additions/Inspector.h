// 檢視器, the inspector: a window of its own beside the main window with a loupe on the picture's
// true pixels and what the last change from 24 to 8 bits did to them.
#pragma once

#include "ConversionWatch.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class TCursorFrame;
class TErrorMap;
class TFocusRing;
class TImage;
class TLoupe;
class TPaletteHistogram;

// What the loupe shows: the picture as it is now, or the last conversion's pixels before or
// after it, or its error.
enum class TLoupeView { Picture, Before, After, Error };

// The centre pixel of `view` at (x, y), in the probes' words and as #RRGGBB:
// "(x,y)的R=… G=… B=… #RRGGBB", at 8 bits "(x,y)的8bitCOLOR=i R=… G=… B=… #RRGGBB"; for the
// error "(x,y)的誤差=e 轉換前 #RRGGBB 轉換後 #RRGGBB", e to one decimal. Empty outside what is
// shown, or for a view of a conversion there has not been.
std::string InspectorLine(const TBitmap& picture, const TConversionWatch& watch, TLoupeView view, int x, int y);

// The window. It shows the image's picture and the watch's last conversion, and is told of each
// change by its addition.
class TInspectorWindow : public QWidget {
public:
    TInspectorWindow(QWidget* mainWindow, TImage& image, const TConversionWatch& watch);
    ~TInspectorWindow() override;

    void PictureChanged();
    void ConversionChanged();
    void PointAt(QPoint pixel);

    QPoint Cursor() const;
    void SetCursor(QPoint pixel);
    TLoupeView View() const;
    void SetView(TLoupeView view);
    std::string Line() const;
    // Puts the window beside the main window, inside the screen's available area.
    void PlaceBesideMainWindow();

    const TConversionWatch& Watch() const { return watch_; }
    TLoupe* Loupe() const { return loupe_; }
    TErrorMap* ErrorMap() const { return errorMap_; }
    TPaletteHistogram* Histogram() const { return histogram_; }
    TCursorFrame* CursorFrame() const;

private:
    const TBitmap& Shown() const;
    void CopyLine();
    void ShowCursor();
    void ShowConversion();

    QWidget* mainWindow_;
    TImage& image_;
    const TConversionWatch& watch_;
    TLoupe* loupe_;
    QLabel* line_;
    QLabel* hex_;
    QLabel* zoom_;
    QComboBox* view_;
    QLabel* status_;
    QLabel* changed_;
    QLabel* colorsBefore_;
    QLabel* colorsAfter_;
    QLabel* meanError_;
    QPushButton* largest_;
    TErrorMap* errorMap_;
    QLabel* errorText_;
    TPaletteHistogram* histogram_;
    QLabel* bar_;
    QLabel* mostUsed_;
    QPointer<TCursorFrame> frame_;
    TFocusRing* ring_;
};

// The inspector as an addition to an image: it keeps the image's last conversion whether the
// window is open or not, and opens the window (Open: from the picture's menu, Ctrl+I) when asked.
// The image's hooks reach it through whoever attaches it: FormatChanging (OnPixelFormatChanging),
// PictureChanged (OnPictureChange), PointAt (OnPointerPixel).
class TInspector {
public:
    explicit TInspector(TImage& image);
    ~TInspector();

    // Opens the window, or brings it to the front when it is open.
    void Open();
    TInspectorWindow* Window() const { return window_; }
    const TConversionWatch& Watch() const { return watch_; }

    void FormatChanging(const TBitmap& before, TPixelFormat to);
    void PictureChanged();
    void PointAt(QPoint pixel);

private:
    TImage& image_;
    TConversionWatch watch_;
    QPointer<TInspectorWindow> window_;
};
