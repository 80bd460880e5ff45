#include "Unit1.h"

#include "Dialogs.h"
#include "Format.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

// One entry per picture row, each the row's own pixels in the picture's storage, never a copy.
// Only entries 0 to H - 2 are set: the bottom row is never reached.
using TRowTable = std::vector<std::span<std::uint8_t>>;

// The top row through the table; on a picture one row high the top row is the bottom one, which
// the table never holds, so its scan line is asked for here.
std::span<std::uint8_t> TopRow(TBitmap& bitmap, const TRowTable& rows, int bytesPerPixel)
{
    if (bitmap.Height() > 1)
        return rows[0];
    return {bitmap.ScanLine(0), static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(bitmap.Width())};
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    Publish("Button1", Button1);
    Publish("Image1", Image1);
    Publish("Button2", Button2);
    Publish("Button3", Button3);
    Publish("Button4", Button4);
    Publish("ColorGrid1", ColorGrid1);
    Publish("Button5", Button5);
    Publish("Memo1", Memo1);
    Publish("Button1Click", &TForm1::Button1Click);
    Publish("Button2Click", &TForm1::Button2Click);
    Publish("Button3Click", &TForm1::Button3Click);
    Publish("Button4Click", &TForm1::Button4Click);
    Publish("Button5Click", &TForm1::Button5Click);
    ReadDescription("Unit1.window");
}

void PaintWithGridColor()
{
    TBitmap* bitmap = Form1->Image1->Picture()->Bitmap();
    const int H = bitmap->Height();
    const int W = bitmap->Width();
    for (int y = 0; y < H - 1; ++y)  // the bottom row keeps its pixels
        for (int x = 0; x < W; ++x)
            bitmap->Canvas().SetPixel(x, y, Form1->ColorGrid1->ForegroundColor());
    Form1->Image1->Repaint();
}

void TForm1::Button2Click(TObject* /*Sender*/)
{
    PaintWithGridColor();
    Image1->Picture()->Bitmap()->SetPixelFormat(pf24bit);
}

void TForm1::Button3Click(TObject* /*Sender*/)
{
    PaintWithGridColor();
    Image1->Picture()->Bitmap()->SetPixelFormat(pf8bit);
}

void ProbeOrigin24()
{
    TBitmap* bitmap = Form1->Image1->Picture()->Bitmap();
    bitmap->SetPixelFormat(pf24bit);
    const int H = bitmap->Height();
    const int W = bitmap->Width();
    TRowTable rows(H);
    for (int y = 0; y < H - 1; ++y)
        rows[y] = {bitmap->ScanLine(y), 3 * static_cast<std::size_t>(W)};
    const std::span<std::uint8_t> top = TopRow(*bitmap, rows, 3);
    ShowMessage(Format("(0,0)的R=%d G=%d B=%d", top[2], top[1], top[0]));
}

void ProbeOrigin8()
{
    TBitmap* bitmap = Form1->Image1->Picture()->Bitmap();
    bitmap->SetPixelFormat(pf8bit);
    const int H = bitmap->Height();
    const int W = bitmap->Width();
    TRowTable rows(H);
    for (int y = 0; y < H - 1; ++y)
        rows[y] = {bitmap->ScanLine(y), static_cast<std::size_t>(W)};
    ShowMessage(Format("(0,0)的8bitCOLOR=%d ", TopRow(*bitmap, rows, 1)[0]));
}

void TForm1::Button1Click(TObject* /*Sender*/) { ProbeOrigin24(); }

void TForm1::Button4Click(TObject* /*Sender*/) { ProbeOrigin8(); }

void TForm1::Button5Click(TObject* /*Sender*/)
{
    TBitmap* bitmap = Image1->Picture()->Bitmap();
    bitmap->SetPixelFormat(pf8bit);
    const int H = bitmap->Height();
    const int W = bitmap->Width();
    {
        // Stripes: row r takes index r in all but its last pixel, for the rows 0 to 255.
        TRowTable indexes(H);
        for (int r = 0; r < H - 1; ++r) {
            indexes[r] = {bitmap->ScanLine(r), static_cast<std::size_t>(W)};
            if (r < 256)
                std::fill_n(indexes[r].begin(), W - 1, static_cast<std::uint8_t>(r));
        }
    }
    bitmap->SetPixelFormat(pf24bit);
    TRowTable colors(H);
    for (int r = 0; r < H - 1; ++r) {
        colors[r] = {bitmap->ScanLine(r), 3 * static_cast<std::size_t>(W)};
        if (r < 256)
            Memo1->Lines()->Add(Format("256色值%d :B=%3d G=%3d R=%3d ", r, colors[r][0], colors[r][1], colors[r][2]));
    }
    Image1->Repaint();
}
