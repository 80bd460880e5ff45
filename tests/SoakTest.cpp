// A long walk through the real window in a seeded random order of button clicks and grid
// changes. After every step, what the window reports (message texts, the memo's lines, the
// picture's format, palette and pixels) is compared with a plain model of what each action must
// do. The model uses no platform code: its own palette table, colour matching, conversions and
// texts, in straight loops over arrays.
#include "Additions.h"
#include "Resources.h"
#include "TApplication.h"
#include "Unit1.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int W = 257;
constexpr int H = 306;

// ---------------------------------------------------------------------------------------------
// The model.

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The stock 20-entry default palette.
constexpr Rgb kDefaultPalette[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},
    {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The halftone palette as the README lays it out: default 0-9, the 6x6x6 cube, 20 greys,
// default 10-19.
std::array<Rgb, 256> HalftonePalette()
{
    const std::uint8_t greys[20] = {10,  20,  31,  41,  61,  71,  82,  92,  112, 122,
                                    133, 143, 163, 173, 184, 194, 214, 224, 235, 245};
    std::array<Rgb, 256> p{};
    int n = 0;
    for (int i = 0; i < 10; ++i)
        p[n++] = kDefaultPalette[i];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[n++] = {std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)};
    for (std::uint8_t grey : greys)
        p[n++] = {grey, grey, grey};
    for (int i = 10; i < 20; ++i)
        p[n++] = kDefaultPalette[i];
    return p;
}

// Cells 0-7 show default entries 0-7, cells 8-15 entries 12-19.
Rgb CellColor(int cell) { return kDefaultPalette[cell < 8 ? cell : cell + 4]; }

int CellAt(int x, int y) { return y / 28 * 4 + x / 34; }

std::uint32_t Packed(Rgb c) { return c.r | c.g << 8 | c.b << 16; }

std::string Text(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

std::string ListingLine(int r, Rgb c) { return Text("256色值%d :B=%3d G=%3d R=%3d ", r, c.b, c.g, c.r); }

// The stored picture, decoded from its BMP bytes: 24 bits, rows bottom-up, padded to 4 bytes.
std::vector<Rgb> StoredPixels()
{
    const auto bytes = FindResource("portrait.bmp");
    auto le32 = [&bytes](int at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le32(18) != W || le32(22) != H ||
        (bytes[28] | bytes[29] << 8) != 24 || le32(30) != 0)
        throw std::runtime_error("the stored picture is not a plain 257 x 306 BMP at 24 bits");
    const int stride = (3 * W + 3) / 4 * 4;
    const int offset = le32(10);
    if (bytes.size() < std::size_t(offset) + std::size_t(stride) * H)
        throw std::runtime_error("the stored picture is cut short");
    std::vector<Rgb> pixels(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &bytes[offset + (H - 1 - y) * stride + 3 * x];
            pixels[y * W + x] = {p[2], p[1], p[0]};
        }
    return pixels;
}

// The window's state as the requirements describe it. Pixels are kept top row first.
class Model {
public:
    Model() : palette_(HalftonePalette()), rgb_(StoredPixels()), index_(W * H)
    {
        // Every colour a picture here can hold is stored, a cell colour or a palette colour;
        // matching them all now keeps the model's memory still during the walk.
        for (Rgb c : rgb_)
            Nearest(c);
        for (Rgb c : palette_)
            Nearest(c);
    }

    int cell = 12;
    bool eightBits = false;
    std::vector<std::string> messages;  // since the last check
    int lines = 0;

    const std::array<Rgb, 256>& Palette() const { return palette_; }
    Rgb At24(int x, int y) const { return rgb_[y * W + x]; }
    std::uint8_t At8(int x, int y) const { return index_[y * W + x]; }
    // Memo line n as the listing wrote it: each click listed the palette it had then.
    std::string Line(int n) const { return ListingLine(n % 256, listed_[n / 256][n % 256]); }

    void Button1()
    {
        To24();
        const Rgb c = rgb_[0];
        messages.push_back(Text("(0,0)的R=%d G=%d B=%d", c.r, c.g, c.b));
    }
    void Button2()
    {
        Fill();
        To24();
    }
    void Button3()
    {
        Fill();
        To8();
    }
    void Button4()
    {
        To8();
        messages.push_back(Text("(0,0)的8bitCOLOR=%d ", index_[0]));
    }
    void Button5()
    {
        To8();
        for (int r = 0; r < H - 1 && r < 256; ++r)
            for (int x = 0; x < W - 1; ++x)
                index_[r * W + x] = std::uint8_t(r);
        To24();
        std::array<Rgb, 256>& listed = listed_.emplace_back();
        for (int r = 0; r < H - 1 && r < 256; ++r, ++lines)
            listed[r] = rgb_[r * W];
    }

    // Arrows move within the 4 x 4 grid and stop at its edges.
    void Arrow(Qt::Key key)
    {
        const int column = cell % 4;
        if (key == Qt::Key_Left && column > 0)
            --cell;
        if (key == Qt::Key_Right && column < 3)
            ++cell;
        if (key == Qt::Key_Up && cell >= 4)
            cell -= 4;
        if (key == Qt::Key_Down && cell < 12)
            cell += 4;
    }

    void ReserveListings(std::size_t clicks) { listed_.reserve(clicks); }
    void ClearLines()
    {
        lines = 0;
        listed_.clear();
    }

private:
    // Least squared distance over red, green and blue; the lowest index on a tie.
    std::uint8_t Nearest(Rgb c)
    {
        const auto known = nearest_.find(Packed(c));
        if (known != nearest_.end())
            return known->second;
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = palette_[i].r - c.r, dg = palette_[i].g - c.g, db = palette_[i].b - c.b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return nearest_[Packed(c)] = std::uint8_t(best);
    }

    void To8()
    {
        if (eightBits)
            return;
        palette_ = HalftonePalette();
        for (int i = 0; i < W * H; ++i)
            index_[i] = Nearest(rgb_[i]);
        eightBits = true;
    }

    void To24()
    {
        if (!eightBits)
            return;
        for (int i = 0; i < W * H; ++i)
            rgb_[i] = palette_[index_[i]];
        eightBits = false;
    }

    // Every row but the bottom one takes the cell's colour, or its nearest index at 8 bits.
    void Fill()
    {
        const Rgb c = CellColor(cell);
        const std::uint8_t index = Nearest(c);
        for (int i = 0; i < W * (H - 1); ++i) {
            if (eightBits)
                index_[i] = index;
            else
                rgb_[i] = c;
        }
    }

    std::array<Rgb, 256> palette_;
    std::vector<Rgb> rgb_;
    std::vector<std::uint8_t> index_;
    std::vector<std::array<Rgb, 256>> listed_;
    std::unordered_map<std::uint32_t, std::uint8_t> nearest_;
};

// ---------------------------------------------------------------------------------------------
// The steps.

struct Step {
    enum Kind { Button, Press, Drag, Arrow } kind;
    int button = 0;        // Button: 1 to 5
    bool byMouse = false;  // Button: a mouse click on the widget, else TButton::Click
    QPoint from, to;       // Press (from), Drag (from, to): grid coordinates
    Qt::Key key = Qt::Key_Left;
};

std::string Describe(const Step& s)
{
    std::ostringstream out;
    switch (s.kind) {
    case Step::Button: out << "Button" << s.button << (s.byMouse ? " by mouse" : ".Click()"); break;
    case Step::Press: out << "press grid at " << s.from.x() << "," << s.from.y(); break;
    case Step::Drag:
        out << "drag grid " << s.from.x() << "," << s.from.y() << " to " << s.to.x() << "," << s.to.y();
        break;
    case Step::Arrow: out << "key " << QTest::toString(s.key); break;
    }
    return out.str();
}

// Three steps in five are button clicks; the rest change the grid's cell.
std::vector<Step> Walk(std::uint32_t seed, int count)
{
    std::mt19937 random(seed);
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    auto point = [&below] { return QPoint(below(136), below(112)); };
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        const int roll = below(100);
        Step s{};
        if (roll < 60) {
            s.kind = Step::Button;
            s.button = 1 + below(5);
            s.byMouse = below(2);
        } else if (roll < 80) {
            s.kind = Step::Press;
            s.from = point();
        } else if (roll < 88) {
            s.kind = Step::Drag;
            s.from = point();
            s.to = point();
        } else {
            s.kind = Step::Arrow;
            s.key = std::array{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}[below(4)];
        }
        steps.push_back(s);
    }
    return steps;
}

TButton* ButtonOf(TForm1& form, int n)
{
    TButton* buttons[] = {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5};
    return buttons[n - 1];
}

// Does the step through the window's widgets, then lets queued events (paints) run as the
// message loop would between clicks.
void Apply(const Step& s, TForm1& form)
{
    QWidget* grid = form.ColorGrid1->Handle();
    switch (s.kind) {
    case Step::Button:
        if (s.byMouse)
            QTest::mouseClick(ButtonOf(form, s.button)->Handle(), Qt::LeftButton);
        else
            ButtonOf(form, s.button)->Click();
        break;
    case Step::Press: QTest::mouseClick(grid, Qt::LeftButton, {}, s.from); break;
    case Step::Drag: {
        QTest::mousePress(grid, Qt::LeftButton, {}, s.from);
        QMouseEvent move(QEvent::MouseMove, s.to, grid->mapToGlobal(s.to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, s.to);
        break;
    }
    case Step::Arrow: QTest::keyClick(grid, s.key); break;
    }
    QApplication::processEvents();
}

void Apply(const Step& s, Model& model)
{
    switch (s.kind) {
    case Step::Button: {
        using Action = void (Model::*)();
        constexpr Action actions[] = {&Model::Button1, &Model::Button2, &Model::Button3, &Model::Button4,
                                      &Model::Button5};
        (model.*actions[s.button - 1])();
        break;
    }
    case Step::Press: model.cell = CellAt(s.from.x(), s.from.y()); break;
    case Step::Drag: model.cell = CellAt(s.to.x(), s.to.y()); break;
    case Step::Arrow: model.Arrow(s.key); break;
    }
}

std::ostream& operator<<(std::ostream& out, Rgb c) { return out << int(c.r) << "," << int(c.g) << "," << int(c.b); }

// The first difference between the window and the model, or "" when there is none. Consumes
// the messages of both; memo lines are compared from line `checkedLines` on.
std::string Difference(TForm1& form, TMessageRecorder& recorder, Model& model, int& checkedLines)
{
    std::ostringstream out;
    if (recorder.Messages() != model.messages) {
        out << "messages [";
        for (const std::string& m : recorder.Messages())
            out << " \"" << m << "\"";
        out << " ], expected [";
        for (const std::string& m : model.messages)
            out << " \"" << m << "\"";
        out << " ]";
        return out.str();
    }
    recorder.Clear();
    model.messages.clear();

    TStrings& lines = *form.Memo1->Lines();
    if (lines.Count() != model.lines) {
        out << "memo with " << lines.Count() << " lines, expected " << model.lines;
        return out.str();
    }
    for (; checkedLines < model.lines; ++checkedLines)
        if (lines.Strings(checkedLines) != model.Line(checkedLines)) {
            out << "memo line " << checkedLines << " \"" << lines.Strings(checkedLines) << "\", expected \""
                << model.Line(checkedLines) << "\"";
            return out.str();
        }

    if (form.ColorGrid1->ForegroundIndex() != model.cell) {
        out << "grid cell " << form.ColorGrid1->ForegroundIndex() << ", expected " << model.cell;
        return out.str();
    }

    const TBitmap& picture = *form.Image1->Picture()->Bitmap();
    if (picture.Width() != W || picture.Height() != H) {
        out << "picture " << picture.Width() << " x " << picture.Height();
        return out.str();
    }
    if ((picture.PixelFormat() == pf8bit) != model.eightBits)
        return std::string("picture at ") + (model.eightBits ? "24 bits, expected 8" : "8 bits, expected 24");
    if (model.eightBits) {
        for (int i = 0; i < 256; ++i) {
            const TPaletteEntry& e = picture.Palette()[i];
            const Rgb entry{e.peRed, e.peGreen, e.peBlue};
            if (entry != model.Palette()[i]) {
                out << "palette entry " << i << " " << entry << ", expected " << model.Palette()[i];
                return out.str();
            }
        }
    }
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            if (model.eightBits && row[x] != model.At8(x, y)) {
                out << "index at " << x << "," << y << " " << int(row[x]) << ", expected " << int(model.At8(x, y));
                return out.str();
            }
            if (!model.eightBits) {
                const Rgb pixel{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
                if (pixel != model.At24(x, y)) {
                    out << "pixel " << x << "," << y << " " << pixel << ", expected " << model.At24(x, y);
                    return out.str();
                }
            }
        }
    }
    return "";
}

// Bytes the allocator has handed out and not had back, in every arena.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoul(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The heap at a few points of the walk, each with the memo's lines and again after the memo
// was emptied, so that what the lines take can be told from the rest.
struct MemoryLog {
    struct Point {
        int step;
        int lines;
        std::size_t heap, heapWithoutLines, residentKiB;
    };
    std::vector<int> at;  // steps after which to measure, in order
    std::vector<Point> points;
};

// Empties the memo as its user could (the model follows), measuring the heap before and after.
void Measure(TForm1& form, Model& model, int& checkedLines, int step, MemoryLog& log)
{
    MemoryLog::Point point{step, model.lines, HeapInUse(), 0, ResidentKiB()};
    static_cast<QPlainTextEdit*>(form.Memo1->Handle())->clear();
    model.ClearLines();
    checkedLines = 0;
    // The picture takes three times the room at 24 bits that it takes at 8.
    const TBitmap& picture = *form.Image1->Picture()->Bitmap();
    point.heapWithoutLines = HeapInUse() - picture.Stride() * picture.Height();
    log.points.push_back(point);
}

// Something a test does to each fresh window before the walk, to see the soak catch a fault.
using Tamper = std::function<void(TForm1&)>;

struct Outcome {
    int failedAt = -1;  // the step whose check failed, or -1
    std::string what;
};

// Runs `steps` on a fresh window and a fresh model, checking after each, up to the first
// difference.
Outcome Replay(const std::vector<Step>& steps, const Tamper& tamper = {}, MemoryLog* log = nullptr)
{
    TMessageRecorder recorder;
    auto form = std::make_unique<TForm1>(Application);
    Form1 = form.get();
    AttachAdditions(*form);
    if (tamper)
        tamper(*form);
    form->Show();
    Model model;
    int checked = 0;
    Outcome outcome;
    if (log) {
        std::size_t listings = 0;
        for (const Step& s : steps)
            listings += s.kind == Step::Button && s.button == 5;
        model.ReserveListings(listings);
        log->points.reserve(log->at.size());
        // Emptied, the memo keeps room for the most lines it has held (about 130 bytes each).
        // Growing it once to all the walk will add puts that room in place before the first
        // point, so the points measure the rest of the window.
        for (std::size_t i = 0; i < 256 * listings; ++i)
            form->Memo1->Lines()->Add(ListingLine(255, {255, 255, 255}));
        QApplication::processEvents();
        static_cast<QPlainTextEdit*>(form->Memo1->Handle())->clear();
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Apply(steps[i], *form);
        Apply(steps[i], model);
        outcome.what = Difference(*form, recorder, model, checked);
        if (!outcome.what.empty()) {
            outcome.failedAt = int(i);
            break;
        }
        if (log && log->points.size() < log->at.size() && log->at[log->points.size()] == int(i))
            Measure(*form, model, checked, int(i), *log);
    }
    Form1 = nullptr;
    return outcome;
}

// Shortens a failing road: drops ever smaller runs of steps while the rest still fails, and
// cuts each failing road at its first difference. Gives up after `budget` replays.
std::vector<Step> Shrink(std::vector<Step> steps, const Tamper& tamper, int budget = 150)
{
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t at = 0; at < steps.size() && budget > 0; --budget) {
            const auto begin = steps.begin();
            std::vector<Step> shorter(begin, begin + static_cast<std::ptrdiff_t>(at));
            shorter.insert(shorter.end(), begin + static_cast<std::ptrdiff_t>(std::min(at + chunk, steps.size())),
                           steps.end());
            const Outcome outcome = shorter.empty() ? Outcome{} : Replay(shorter, tamper);
            if (outcome.failedAt >= 0)
                steps.assign(shorter.begin(), shorter.begin() + outcome.failedAt + 1);
            else
                at += chunk;
        }
    }
    return steps;
}

struct SoakResult {
    Outcome outcome;
    std::vector<Step> shortest;  // when it failed
    std::string report;
};

SoakResult RunSoak(std::uint32_t seed, int count, const Tamper& tamper = {}, MemoryLog* log = nullptr)
{
    const std::vector<Step> steps = Walk(seed, count);
    SoakResult result;
    result.outcome = Replay(steps, tamper, log);
    if (result.outcome.failedAt < 0)
        return result;
    const int at = result.outcome.failedAt;
    result.shortest = Shrink({steps.begin(), steps.begin() + at + 1}, tamper);
    std::ostringstream out;
    out << "seed " << seed << ", " << count << " steps: step " << at << " (" << Describe(steps[at]) << ") left "
        << result.outcome.what << "\nshortest failing road found from a fresh window (" << result.shortest.size()
        << " steps):\n";
    for (std::size_t i = 0; i < result.shortest.size(); ++i)
        out << "  " << i + 1 << ". " << Describe(result.shortest[i]) << "\n";
    out << "its difference: " << Replay(result.shortest, tamper).what << "\n";
    result.report = out.str();
    return result;
}

int StepsPerSeed()
{
    const char* steps = std::getenv("SOAK_STEPS");  // a longer soak by hand: SOAK_STEPS=20000
    return steps ? std::atoi(steps) : 5000;
}

class Soak : public testing::TestWithParam<std::uint32_t> {};

TEST_P(Soak, EveryStepReportsWhatTheModelSays)
{
    const std::uint32_t seed = GetParam();
    const int count = StepsPerSeed();
    // The first point comes after a warm-up that has met every kind of step.
    MemoryLog log;
    log.at = {count / 10, count * 4 / 10, count * 7 / 10, count - 1};
    const SoakResult result = RunSoak(seed, count, {}, &log);
    ASSERT_LT(result.outcome.failedAt, 0) << result.report;
    ASSERT_EQ(log.points.size(), log.at.size());
    if (log.points.front().heap == 0) {
        // A sanitizer's allocator gives no figures; its own leak check stands in for these.
        std::printf("seed %u, %d steps; no heap figures from this allocator\n", seed, count);
        return;
    }

    std::printf("seed %u, %d steps; heap in use, with the memo's lines / without them, and resident size:\n", seed,
                count);
    std::size_t low = SIZE_MAX, high = 0;
    for (const MemoryLog::Point& p : log.points) {
        std::printf("  after step %4d: %6d lines, %9zu B / %9zu B (%+lld B from the first), %zu KiB resident\n", p.step,
                    p.lines, p.heap, p.heapWithoutLines,
                    (long long)p.heapWithoutLines - (long long)log.points.front().heapWithoutLines, p.residentKiB);
        low = std::min(low, p.heapWithoutLines);
        high = std::max(high, p.heapWithoutLines);
    }
    // A row table leaked by every click that builds one (306 entries of 16 bytes) passes this
    // bound within some 110 such clicks, a leaked picture at once. What Qt keeps in its own
    // caches differs from run to run, by up to about 120 KB in the runs measured so far.
    EXPECT_LT(high - low, std::size_t(512) << 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, testing::Values(1u, 2u, 3u, 4u));

// The soak's own report: a fault that needs three steps to show is found in a long walk, named
// with its seed, and its road shrunk to those three steps.
TEST(SoakReport, NamesTheSeedAndTheShortestFailingRoad)
{
    // A 24-bit fill that keeps the grid colour of its first click.
    const Tamper staleColor = [](TForm1& form) {
        form.Button2->OnClick = [first = std::optional<TColor>()](TObject*) mutable {
            TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
            first = first.value_or(Form1->ColorGrid1->ForegroundColor());
            for (int y = 0; y < picture.Height() - 1; ++y)
                for (int x = 0; x < picture.Width(); ++x)
                    picture.Canvas().SetPixel(x, y, *first);
            picture.SetPixelFormat(pf24bit);
        };
    };
    const SoakResult result = RunSoak(5, 300, staleColor);
    ASSERT_GE(result.outcome.failedAt, 10) << result.report;
    ASSERT_EQ(result.shortest.size(), 3u) << result.report;
    const Step& first = result.shortest[0];
    const Step& last = result.shortest[2];
    EXPECT_TRUE(first.kind == Step::Button && first.button == 2) << result.report;
    EXPECT_NE(result.shortest[1].kind, Step::Button) << result.report;
    EXPECT_TRUE(last.kind == Step::Button && last.button == 2) << result.report;
    EXPECT_NE(result.report.find("seed 5, 300 steps: step " + std::to_string(result.outcome.failedAt)),
              std::string::npos)
        << result.report;
}

}  // namespace
