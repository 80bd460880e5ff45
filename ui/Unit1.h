// Unit1: the main window and the experiments its buttons run.
#pragma once

#include "TButton.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "TImage.h"
#include "TMemo.h"

class TForm1 : public TForm {
public:  // published: filled and bound from the stored description by these names
    TButton* Button1 = nullptr;
    TImage* Image1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TColorGrid* ColorGrid1 = nullptr;
    TButton* Button5 = nullptr;
    TMemo* Memo1 = nullptr;
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);

public:
    explicit TForm1(TComponent* Owner);
    const char* ClassName() const override { return "TForm1"; }
};

extern TForm1* Form1;

// Paints every row of the picture but the bottom one with the grid's foreground colour, one
// canvas pixel-set call per pixel, then repaints Image1.
void PaintWithGridColor();
// Brings the picture to 24 bits and shows its top-left pixel's red, green and blue.
void ProbeOrigin24();
// Brings the picture to 8 bits and shows its top-left pixel's palette index.
void ProbeOrigin8();
