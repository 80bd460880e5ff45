// A picture of the user's in the window: opened through the dialog, dropped or named at start;
// every button on it, refusals that change nothing, the whole picture shown, 還原肖像.
#include "BmpWriter.h"
#include "FormFixture.h"
#include "PictureFile.h"
#include "PixelHelpers.h"
#include "PixelReadout.h"
#include "Pointing.h"
#include "SaveDialog.h"
#include "ScratchFolder.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

// A colour of its own for each pixel, red, green and blue each moving with x and y.
TColor ColorAt(int x, int y)
{
    return RGB((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * 101 + y * 7 + 40) & 255);
}

std::string Say24(int x, int y, TColor c)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)的R=%d G=%d B=%d", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString NameOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

class Opening : public ActiveFormTest {
protected:
    // A BMP of `width` x `height` pixels coloured ColorAt, in the scratch folder.
    fs::path MakePicture(const std::string& name, int width, int height)
    {
        fs::path path = folder_ / name;
        WriteFile(path, WriteBmp(Picture24(width, height, ColorAt)));
        return path;
    }

    // Ctrl+O, the file typed into the open dialog, Open pressed.
    void OpenThroughDialog(const fs::path& path, SeenDialog* seen = nullptr)
    {
        AnswerSaveDialog(QString::fromStdString(path.parent_path().string()),
                         QString::fromStdString(path.filename().string()), -1, seen);
        PressInWindow(Qt::Key_O);
    }

    // Ctrl+`key` in the window, made active again as the window manager does after a dialog.
    static void PressInWindow(Qt::Key key)
    {
        QApplication::setActiveWindow(Form1->Handle());
        Form1->Button1->Handle()->setFocus();
        QTest::keyClick(Form1->Button1->Handle(), key, Qt::ControlModifier);
    }

    // A drag of `data` over `widget`, dropped there; whether the drop was taken.
    static bool Drop(QWidget* widget, QMimeData& data)
    {
        const QPoint at = widget->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        return drop.isAccepted();
    }
    static bool DropFile(QWidget* widget, const fs::path& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        return Drop(widget, data);
    }

    void Click(TButton* button) { button->Click(); }

    // Chooses the picture menu's item `name` with the mouse.
    void RightClickChoose(const char* name)
    {
        QWidget* image = Form1->Image1->Handle();
        QContextMenuEvent ask(QContextMenuEvent::Mouse, {100, 100}, image->mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(image, &ask);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->objectName() == name) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no item " << name;
    }

    ScratchFolder folder_{"pixel-paths-open"};
};

// The picture as the buttons must leave it, worked out pixel by pixel on its own: the colour of
// each pixel at 24 bits, its index at 8.
struct Model {
    int width, height;
    bool eightBits = false;
    std::vector<TColor> colors;
    std::vector<int> indexes;

    Model(int w, int h)
        : width(w), height(h), colors(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), indexes(colors.size())
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colors[static_cast<std::size_t>(y) * w + x] = ColorAt(x, y);
    }
    void To8()
    {
        if (!eightBits)
            for (std::size_t i = 0; i < colors.size(); ++i)
                indexes[i] = NearestHalftone(colors[i]);
        eightBits = true;
    }
    void To24()
    {
        if (eightBits)
            for (std::size_t i = 0; i < colors.size(); ++i)
                colors[i] = Halftone(indexes[i]);
        eightBits = false;
    }
    void Fill(TColor color)  // at 24 bits, as both fills are when they paint
    {
        for (int y = 0; y + 1 < height; ++y)
            for (int x = 0; x < width; ++x)
                colors[static_cast<std::size_t>(y) * width + x] = color;
    }
};

// Every button on pictures of each shape, opened through the dialog, against the model: the
// probes' (0,0), the fills over every row but the bottom, the listing's stripes and lines (only
// rows 0 to H - 2, so a picture under 257 rows lists fewer than 256 and never reads beyond its
// last row).
TEST_F(Opening, EveryButtonWorksOnAPictureOfAnySize)
{
    const std::pair<int, int> sizes[] = {{3, 2}, {300, 400}, {1000, 1}, {1, 1000}};
    for (auto [W, H] : sizes) {
        SCOPED_TRACE(testing::Message() << W << " x " << H);
        OpenWindow();
        QApplication::setActiveWindow(Form1->Handle());
        const std::string name = std::to_string(W) + "x" + std::to_string(H) + ".bmp";
        SeenDialog seen;
        OpenThroughDialog(MakePicture(name, W, H), &seen);
        EXPECT_EQ(seen.title, "開啟圖片");
        EXPECT_FALSE(seen.saving);
        ASSERT_EQ(Picture().Width(), W);
        ASSERT_EQ(Picture().Height(), H);
        EXPECT_EQ(Picture().PixelFormat(), pf24bit);
        EXPECT_EQ(Form1->Image1->Handle()->geometry(), QRect(8, 8, 257, 306));  // its designed place and size
        EXPECT_EQ(NameOf(Form1->Image1->Handle()).toStdString(),
                  name + "，" + std::to_string(W) + " × " + std::to_string(H) + " 像素");

        Model model(W, H);
        const auto check = [&, W = W, H = H](const char* after) {
            SCOPED_TRACE(after);
            ASSERT_EQ(Picture().PixelFormat() == pf8bit, model.eightBits);
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * W + x;
                    wrong += model.eightBits ? Picture().Pixels().Row(y)[x] != model.indexes[i]
                                             : Picture().PixelColor(x, y) != model.colors[i];
                }
            EXPECT_EQ(wrong, 0);
        };
        Click(Form1->Button1);
        EXPECT_EQ(Messages().back(), Say24(0, 0, model.colors[0]));
        Click(Form1->Button4);
        model.To8();
        EXPECT_EQ(Messages().back(), "(0,0)的8bitCOLOR=" + std::to_string(model.indexes[0]) + " ");
        check("the 8-bit probe");
        Click(Form1->Button1);
        model.To24();
        EXPECT_EQ(Messages().back(), Say24(0, 0, model.colors[0]));
        Click(Form1->Button2);
        model.Fill(RGB(0, 0, 255));
        check("the 24-bit fill");
        Click(Form1->Button3);
        model.Fill(RGB(0, 0, 255));
        model.To8();
        check("the 8-bit fill");
        Click(Form1->Button5);
        std::vector<std::string> lines;
        for (int r = 0; r + 1 < H && r < 256; ++r)
            for (int x = 0; x + 1 < W; ++x)
                model.indexes[static_cast<std::size_t>(r) * W + x] = r;
        model.To24();
        for (int r = 0; r + 1 < H && r < 256; ++r) {
            const TColor c = model.colors[static_cast<std::size_t>(r) * W];
            char line[64];
            std::snprintf(line, sizeof line, "256色值%d :B=%3d G=%3d R=%3d ", r, GetBValue(c), GetGValue(c),
                          GetRValue(c));
            lines.emplace_back(line);
        }
        check("the listing");
        EXPECT_EQ(LinesOf(*Form1->Memo1), lines);
        EXPECT_EQ(Messages().size(), 3u);  // the probes' only: no error on any shape

        // Copied as it is, at its own size.
        QApplication::clipboard()->clear();
        RightClickChoose("CopyPicture");
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(copied && copied->hasFormat("image/png"));
        const QByteArray png = copied->data("image/png");
        EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.end()), EncodePng(Picture()));
        EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(W, H));
    }
}

TEST_F(Opening, TheSaveDialogOffersTheOpenedFilesNameAndAPngKeepsItsSize)
{
    OpenThroughDialog(MakePicture("dots.bmp", 5, 3));
    ASSERT_EQ(Picture().Width(), 5);
    SeenDialog seen;
    AnswerSaveDialog("", "", -1, &seen);  // cancelled
    PressInWindow(Qt::Key_S);
    EXPECT_TRUE(seen.saving);
    EXPECT_EQ(seen.offeredName, "dots.bmp");
    const std::vector<std::uint8_t> png = EncodePng(Picture());
    const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_EQ(image.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y), ToQRgb(ColorAt(x, y))) << x << "," << y;
}

// Each file that cannot be opened says why, naming it, and leaves the picture, its format, the
// list and the picture's name as they were.
TEST_F(Opening, ARefusedFileChangesNothingAndSaysWhy)
{
    OpenThroughDialog(MakePicture("before.bmp", 3, 2));
    Click(Form1->Button4);
    Click(Form1->Button5);
    messages_.Clear();
    const std::vector<std::uint8_t> storage = StorageOf(Picture());
    const std::vector<std::string> lines = LinesOf(*Form1->Memo1);
    const QString name = NameOf(Form1->Image1->Handle());
    ASSERT_EQ(name.toStdString(), "before.bmp，3 × 2 像素");

    std::vector<std::uint8_t> png = EncodePng(Picture24(40, 30, ColorAt));
    WriteFile(folder_ / "empty.png", {});
    WriteFile(folder_ / "cut.png", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)});
    std::vector<std::uint8_t> damaged = png;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 16; ++i)
        damaged[i] ^= 0x5A;
    WriteFile(folder_ / "damaged.png", damaged);
    WriteFile(folder_ / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '\n'});
    // A header of 100,000 x 100,000 pixels before a small picture's data: refused from the header.
    std::vector<std::uint8_t> huge = png;
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t side = 100000;
        for (int b = 0; b < 4; ++b)
            huge[16 + 4 * static_cast<std::size_t>(i) + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(side >> (24 - 8 * b));
    }
    const auto crc = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t c = 0xFFFFFFFF;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    const std::uint32_t headerCrc = crc(&huge[12], 17);
    for (int b = 0; b < 4; ++b)
        huge[29 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(headerCrc >> (24 - 8 * b));
    WriteFile(folder_ / "huge.png", huge);
    fs::create_directory(folder_ / "folder.png");

    struct Case {
        const char* file;
        bool dropped;        // the dialog opens only files that are there
        const char* reason;  // "" for a reason the decoder words: it must say the data is damaged
    };
    const Case cases[] = {
        {"empty.png", false, "檔案是空的"},
        {"cut.png", false, "圖片資料損壞或不完整"},
        {"damaged.png", false, ""},
        {"notes.txt", false, "不是能讀的圖片格式（能讀 PNG、JPEG、BMP、GIF，裝有 Qt 影像格式外掛時還有 WebP、TIFF）"},
        {"huge.png", false, "圖片太大：100000 × 100000 像素，上限是 134217728 像素、每邊 65535 像素"},
        {"folder.png", true, "這是資料夾，不是檔案"},
        {"vanished.png", true, "檔案不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = folder_ / c.file;
        if (c.dropped) {
            ASSERT_TRUE(DropFile(Form1->Handle(), path));
            ASSERT_TRUE(QTest::qWaitFor([this] { return !Messages().empty(); }, 5000));
        } else {
            OpenThroughDialog(path);
        }
        ASSERT_EQ(Messages().size(), 1u);
        const std::string said = "無法開啟「" + path.string() + "」：";
        EXPECT_TRUE(Messages()[0].starts_with(said)) << Messages()[0];
        if (*c.reason) {
            EXPECT_EQ(Messages()[0], said + c.reason);
        } else {
            EXPECT_NE(Messages()[0].find("損壞"), std::string::npos) << Messages()[0];
        }
        messages_.Clear();
        EXPECT_EQ(Picture().PixelFormat(), pf24bit);
        EXPECT_EQ(StorageOf(Picture()), storage);
        EXPECT_EQ(LinesOf(*Form1->Memo1), lines);
        EXPECT_EQ(NameOf(Form1->Image1->Handle()), name);
    }
    // The files were only read.
    EXPECT_EQ(ReadFile(folder_ / "damaged.png"), damaged);
}

// A file dropped anywhere on the window opens, the list included (where dropped text is the
// list's own); what is not a local file is not taken.
TEST_F(Opening, ADroppedFileOpensWhereverItIsDropped)
{
    const fs::path wide = MakePicture("wide.bmp", 6, 2);
    ASSERT_TRUE(DropFile(Form1->Handle(), wide));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Picture().Width() == 6; }, 5000));
    EXPECT_EQ(StorageOf(Picture()), StorageOf(Picture24(6, 2, ColorAt)));

    Form1->Button3->Click();
    auto* list = static_cast<QAbstractScrollArea*>(Form1->Memo1->Handle())->viewport();
    ASSERT_TRUE(DropFile(list, MakePicture("tall.bmp", 2, 7)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Picture().Width() == 2; }, 5000));
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_TRUE(LinesOf(*Form1->Memo1).empty());  // no path typed into the list
    EXPECT_EQ(NameOf(Form1->Image1->Handle()).toStdString(), "tall.bmp，2 × 7 像素");

    QMimeData remote;
    remote.setUrls({QUrl("https://example.invalid/picture.png")});
    EXPECT_FALSE(Drop(Form1->Handle(), remote));
    QMimeData text;
    text.setText("a line");
    EXPECT_FALSE(Drop(Form1->Handle(), text));
    QTest::qWait(50);
    EXPECT_EQ(Picture().Width(), 2);
    EXPECT_TRUE(Messages().empty());
}

// The picture is shown whole inside the control's designed bounds, centred: enlarged by a whole
// factor into square blocks, reduced by averaging; the read-out names the file's pixel under the
// pointer and nothing over the empty border.
TEST_F(Opening, ThePictureShowsWholeCentredAndTheReadoutNamesTheFilesPixel)
{
    QWidget* image = Form1->Image1->Handle();
    const auto shown = [] {
        const TShownArea a = Form1->Image1->ShownArea();
        return QRect(a.left, a.top, a.width, a.height);
    };
    EXPECT_EQ(shown(), QRect(0, 0, 257, 306));  // the portrait at 1:1, as designed

    OpenThroughDialog(MakePicture("small.bmp", 3, 2));
    // The largest whole factor: 85 across (257 / 3), the rows 2 x 85 = 170 centred in 306.
    ASSERT_EQ(shown(), QRect(1, 68, 255, 170));
    const QImage shot = image->grab().toImage();
    const QImage window = Form1->Handle()->grab().toImage();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (auto [dx, dy] : {std::pair{0, 0}, {84, 0}, {0, 84}, {84, 84}, {42, 42}}) {
                EXPECT_EQ(shot.pixel(1 + 85 * x + dx, 68 + 85 * y + dy), ToQRgb(ColorAt(x, y)))
                    << x << "," << y << " +" << dx << "," << dy;
            }
    // The border shows the form: what the window shows between its edge and the picture.
    const QRgb form = window.pixel(4, 150);
    for (auto [x, y] : {std::pair{0, 150}, {256, 150}, {128, 67}, {128, 238}, {128, 0}, {128, 305}})
        EXPECT_EQ(shot.pixel(x, y), form) << x << "," << y;

    for (auto [x, y] : {std::pair{0, 0}, {2, 1}, {1, 0}}) {
        RestOver(image, QPointF(1 + 85 * x + 84.5, 68 + 85 * y + 0.25));
        EXPECT_EQ(ShownToolTip(), Say24(x, y, ColorAt(x, y)));
    }
    RestOver(image, {0.5, 150});  // the border left of the picture
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    RestOver(image, {128, 67.5});  // just above it
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(AccessibleDescription(image), Say24(1, 0, ColorAt(1, 0)));  // the last pixel pointed at

    // Reduced: 300 x 400 at 0.765 is 230 x 306, 13 units in; each shown pixel the average of
    // the block it covers, cut at whole picture pixels.
    OpenThroughDialog(MakePicture("large.bmp", 300, 400));
    ASSERT_EQ(shown(), QRect(13, 0, 230, 306));
    const QImage reduced = image->grab().toImage();
    for (auto [i, j] : {std::pair{0, 0}, {229, 305}, {100, 150}, {57, 3}}) {
        const int x0 = i * 300 / 230, x1 = (i + 1) * 300 / 230, y0 = j * 400 / 306, y1 = (j + 1) * 400 / 306;
        int sum[3] = {0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                sum[0] += GetRValue(ColorAt(x, y));
                sum[1] += GetGValue(ColorAt(x, y));
                sum[2] += GetBValue(ColorAt(x, y));
            }
        const int n = (x1 - x0) * (y1 - y0);
        EXPECT_EQ(reduced.pixel(13 + i, j), qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n))
            << i << "," << j;
    }
    RestOver(image, {13 + 115.5, 153.25});
    EXPECT_EQ(ShownToolTip(), Say24(150, 200, ColorAt(150, 200)));
    RestOver(image, {12.5, 100});
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(Opening, RestoringThePortraitBringsItBackAsStoredAndKeepsTheList)
{
    OpenThroughDialog(MakePicture("other.bmp", 4, 4));
    Form1->Button5->Click();
    const std::vector<std::string> lines = LinesOf(*Form1->Memo1);
    ASSERT_EQ(lines.size(), 3u);
    Form1->Button4->Click();
    RightClickChoose("RestorePortrait");
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_EQ(StorageOf(Picture()), StorageOf(StoredPicture()));
    EXPECT_EQ(NameOf(Form1->Image1->Handle()).toStdString(), "肖像圖片，257 × 306 像素");
    EXPECT_EQ(LinesOf(*Form1->Memo1), lines);
    Form1->Button1->Click();
    EXPECT_EQ(Messages().back(), "(0,0)的R=254 G=246 B=249");
}

// A click runs under the wait cursor, which is gone once it is done.
TEST_F(Opening, AClickRunsUnderTheBusyCursor)
{
    std::optional<Qt::CursorShape> during;
    Form1->Button2->OnClick = [&during](TObject*) {
        if (const QCursor* cursor = QApplication::overrideCursor())
            during = cursor->shape();
    };
    Form1->Button2->Click();
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The FILE named at start opens once the window shows; a bad one leaves the portrait, said why.
TEST_F(Opening, TheFileNamedAtStartOpensOnceTheWindowShows)
{
    const fs::path good = MakePicture("start.bmp", 7, 5);
    for (const fs::path& path : {good, folder_ / "missing.bmp"}) {
        SCOPED_TRACE(path.string());
        CloseWindow();
        form_ = std::make_unique<TForm1>(Application);
        Form1 = form_.get();
        AttachAdditions(*Form1, path.string());
        EXPECT_EQ(Picture().Width(), 257);  // not read before the window is up
        Form1->Show();
        messages_.Clear();
        QTest::qWait(100);
        if (path == good) {
            EXPECT_EQ(StorageOf(Picture()), StorageOf(Picture24(7, 5, ColorAt)));
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"無法開啟「" + path.string() + "」：檔案不存在"});
            EXPECT_EQ(StorageOf(Picture()), StorageOf(StoredPicture()));
        }
    }
}

}  // namespace

// Saving an opened picture through the dialog, as the user does: the dialog starts in the folder
// the picture came from and offers its name, so pressing Save there replaces the file that is
// there, after the dialog's question; another name is written without one. Either way the file
// holds the picture at its own size and format.
TEST_F(Opening, SavingAnOpenedPictureThroughTheDialogWritesItAtItsOwnSize)
{
    const fs::path path = MakePicture("dots.bmp", 5, 3);
    OpenThroughDialog(path);
    ASSERT_EQ(Picture().Width(), 5);
    Click(Form1->Button4);  // to 8 bits
    ASSERT_EQ(Picture().PixelFormat(), pf8bit);
    const QString folder = QString::fromStdString(folder_.Path().string());

    // Save pressed on what the dialog offers.
    SeenDialog seen;
    bool asked = false;
    AnswerSaveDialog(folder, "dots.bmp", -1, &seen);
    AnswerReplaceQuestion(&asked);
    PressInWindow(Qt::Key_S);
    EXPECT_TRUE(seen.saving);
    EXPECT_EQ(seen.offeredName, "dots.bmp");
    EXPECT_TRUE(asked);
    const std::vector<std::uint8_t> bmp = ReadFile(path);
    EXPECT_EQ(bmp, WriteBmp(Picture()));
    const QImage replaced = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    EXPECT_EQ(replaced.size(), QSize(5, 3));
    EXPECT_EQ(replaced.format(), QImage::Format_Indexed8);
    ForgetModalAnswers();

    // A new name, as a PNG: no question.
    asked = false;
    AnswerSaveDialog(folder, "dots-8.png", 1);
    AnswerReplaceQuestion(&asked);
    PressInWindow(Qt::Key_S);
    ForgetModalAnswers();
    EXPECT_FALSE(asked);
    const std::vector<std::uint8_t> png = ReadFile(folder_ / "dots-8.png");
    const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_EQ(image.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y), ToQRgb(Halftone(Picture().Pixels().Row(y)[x]))) << x << "," << y;
    EXPECT_EQ(Messages().size(), 1u);  // the probe's: no refusal
}
