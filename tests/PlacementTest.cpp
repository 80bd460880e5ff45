// Where the window opens: at its designed place when it fits the screen's available area, else
// moved just inside it, on screens from 640 x 480 to 1920 x 1080 at scale factors 1 to 2; and the
// scale it opens at on a screen too small for the one asked.
#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const TWindowPlace& place)
{
    return out << '(' << place.left << ", " << place.top << ')';
}

namespace {

// The window's designed outer frame, from the stored description.
constexpr TWindowPlace kDesigned{192, 114};
constexpr int kWidth = 651;
constexpr int kHeight = 359;

// A screen in its own pixels, less a panel along its top and a dock along its left edge; the
// window system's scale factor divides it into the layout pixels windows are placed in.
TScreenArea AvailableArea(int width, int height, int panelTop, int dockLeft, double scale)
{
    auto layout = [scale](int pixels) { return static_cast<int>(std::lround(pixels / scale)); };
    return {layout(dockLeft), layout(panelTop), layout(width - dockLeft), layout(height - panelTop)};
}

struct PlacementCase {
    const char* name;
    int width, height, panelTop, dockLeft;
    double scale;
    TWindowPlace expected;
};

void PrintTo(const PlacementCase& row, std::ostream* out) { *out << row.name; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, OpensAtTheDesignedPlaceOrMovedJustInside)
{
    const PlacementCase& row = GetParam();
    const TScreenArea area = AvailableArea(row.width, row.height, row.panelTop, row.dockLeft, row.scale);
    EXPECT_EQ(PlaceWindow(kDesigned, kWidth, kHeight, area), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    testing::Values(PlacementCase{"FullHdAt1", 1920, 1080, 0, 0, 1, {192, 114}},
                    PlacementCase{"FullHdAt2", 1920, 1080, 0, 0, 2, {192, 114}},
                    PlacementCase{"Laptop1366At1_25", 1366, 768, 0, 0, 1.25, {192, 114}},
                    PlacementCase{"Laptop1366At1_5", 1366, 768, 0, 0, 1.5, {192, 114}},
                    // 781 x 439 layout pixels: back from the right and the bottom edge by the overhang.
                    PlacementCase{"Laptop1366At1_75", 1366, 768, 0, 0, 1.75, {130, 80}},
                    PlacementCase{"Laptop1366At2", 1366, 768, 0, 0, 2, {32, 25}},
                    // 352 layout pixels below the panel: the window is taller, so its top is the area's.
                    PlacementCase{"Laptop1366At2UnderAPanel", 1366, 768, 64, 0, 2, {32, 32}},
                    PlacementCase{"Sxga1280At2", 1280, 1024, 0, 0, 2, {0, 114}},
                    PlacementCase{"Svga800At1", 800, 600, 0, 0, 1, {149, 114}},
                    PlacementCase{"Svga800At1_5", 800, 600, 0, 0, 1.5, {0, 41}},
                    PlacementCase{"Svga800At2", 800, 600, 0, 0, 2, {0, 0}},
                    PlacementCase{"Vga640BesideADock", 640, 480, 0, 48, 1, {48, 114}},
                    // The designed place is under a wide dock: moved right, just clear of it.
                    PlacementCase{"Xga1024BesideAWideDock", 1024, 768, 0, 300, 1, {300, 114}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Along one axis: within the area when the window fits it, at its designed place when that lies
// within, else touching the edge it was moved back from; at the area's start when larger.
void ExpectPlacedOnAxis(const char* axis, int at, int designed, int size, int start, int length)
{
    SCOPED_TRACE(axis);
    if (size > length) {
        EXPECT_EQ(at, start);
        return;
    }
    EXPECT_GE(at, start);
    EXPECT_LE(at + size, start + length);
    if (designed >= start && designed + size <= start + length)
        EXPECT_EQ(at, designed);
    else
        EXPECT_TRUE(at == start || at + size == start + length);
}

TEST(PlacementEverywhere, EveryScreenAndScaleFactorKeepsTheWindowWithinTheArea)
{
    const int screens[][2] = {{1920, 1080}, {1680, 1050}, {1366, 768}, {1280, 1024},
                              {1024, 768},  {800, 600},   {640, 480}};
    for (const auto& [width, height] : screens)
        for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0})
            for (const int panel : {0, 32}) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << " at " << scale << ", panel " << panel);
                const TScreenArea area = AvailableArea(width, height, panel, 0, scale);
                const TWindowPlace place = PlaceWindow(kDesigned, kWidth, kHeight, area);
                ExpectPlacedOnAxis("left", place.left, kDesigned.left, kWidth, area.left, area.width);
                ExpectPlacedOnAxis("top", place.top, kDesigned.top, kHeight, area.top, area.height);
            }
}

// The scale a window opens at: the one asked for when the window fits the screen's available
// area at it, else the largest quarter step below it that fits, never below 1. The window is the
// designed 651 x 359; the areas are in device pixels.
struct ScaleCase {
    const char* name;
    double asked;
    TSize available;
    double expected;
};

void PrintTo(const ScaleCase& row, std::ostream* out) { *out << row.name; }

class ScaleChoice : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleChoice, IsTheLargestNotAboveTheAskedAtWhichTheWindowFits)
{
    const ScaleCase& row = GetParam();
    EXPECT_EQ(ScaleToFit(row.asked, row.available, {kWidth, kHeight}), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScaleChoice,
    testing::Values(
        ScaleCase{"FitsAtTheAskedScale", 2, {1920, 1080}, 2},
        ScaleCase{"FitsAtAnAskedFraction", 1.3, {1920, 1080}, 1.3}, ScaleCase{"OneFitsAsAsked", 1, {1920, 1080}, 1},
        // 1953 pixels at 3 and 1302 at 2 are wider than 1280; 1139 at 1.75 is not.
        ScaleCase{"Sxga1280At3", 3, {1280, 1024}, 1.75}, ScaleCase{"Sxga1280At2", 2, {1280, 1024}, 1.75},
        // An asked fraction between quarters comes down to the quarter below it.
        ScaleCase{"Sxga1280At1_99", 1.99, {1280, 1024}, 1.75}, ScaleCase{"Sxga1280At1_9Fits", 1.9, {1280, 1024}, 1.9},
        // The height decides under a panel: 359 x 2 = 718 > 700, 359 x 1.75 = 628.
        ScaleCase{"Laptop1366At2UnderAPanel", 2, {1366, 700}, 1.75}, ScaleCase{"Laptop1366At2", 2, {1366, 768}, 2},
        // Exactly as wide as the area fits: 651 x 2 = 1302.
        ScaleCase{"ExactlyTheAreasWidth", 2, {1302, 718}, 2}, ScaleCase{"OnePixelNarrower", 2, {1301, 718}, 1.75},
        ScaleCase{"Svga800At2", 2, {800, 600}, 1}, ScaleCase{"Svga800At1_25", 1.25, {800, 600}, 1},
        // 651 x 1.25 = 813.75, which Qt makes 814 pixels.
        ScaleCase{"RoundedUpWidthDoesNotFit", 1.25, {813, 600}, 1},
        ScaleCase{"RoundedDownWidthFits", 1.25, {814, 600}, 1.25},
        // Nothing at 1 or more fits: 1, never below.
        ScaleCase{"Qvga320At1", 1, {320, 240}, 1}, ScaleCase{"Qvga320At3", 3, {320, 240}, 1},
        ScaleCase{"AskedBelowOne", 0.5, {320, 240}, 1}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
