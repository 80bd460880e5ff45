// What the program says when no display opens: what it tried, from the environment and Qt's
// own arguments, and what to set.
#include "DisplayRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const std::string kAdvice = "; set DISPLAY to a running X server, WAYLAND_DISPLAY to a running Wayland compositor, "
                            "or QT_QPA_PLATFORM to the window system to use (xcb or wayland)";

struct MessageCase {
    const char* name;
    TDisplayRequest request;
    const char* tried;  // the part between "cannot open a display: " and the advice
};

void PrintTo(const MessageCase& row, std::ostream* out) { *out << row.name; }

class NoDisplay : public testing::TestWithParam<MessageCase> {};

TEST_P(NoDisplay, SaysWhatItTriedAndWhatToSet)
{
    EXPECT_EQ(CannotOpenDisplayMessage("pixel-paths", GetParam().request),
              std::string("pixel-paths: cannot open a display: ") + GetParam().tried + kAdvice);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoDisplay,
    testing::Values(
        MessageCase{"NothingSet", {}, "DISPLAY is not set"},
        MessageCase{"AnEmptyDisplay", {"", std::string(), std::nullopt, ""}, "DISPLAY is not set"},
        MessageCase{"ADisplayWithNoServer", {"", ":4711", std::nullopt, ""}, "no X server at DISPLAY=:4711"},
        // Qt's own choice tries Wayland first when the session names it or a compositor is set.
        MessageCase{"AWaylandSession",
                    {"", std::nullopt, std::nullopt, "wayland"},
                    "no Wayland compositor at wayland-0 (WAYLAND_DISPLAY is not set) and DISPLAY is not set"},
        MessageCase{"ACompositorNamed",
                    {"", ":0", "wayland-9", ""},
                    "no Wayland compositor at WAYLAND_DISPLAY=wayland-9 and no X server at DISPLAY=:0"},
        MessageCase{"X11Asked", {"xcb", ":0", "wayland-9", "wayland"}, "no X server at DISPLAY=:0"},
        MessageCase{"WaylandAskedWithOptions",
                    {"wayland-egl:foo", ":0", std::nullopt, ""},
                    "no Wayland compositor at wayland-0 (WAYLAND_DISPLAY is not set)"},
        MessageCase{"AListOfPlatforms",
                    {"wayland;xcb", ":0", "wayland-1", ""},
                    "no Wayland compositor at WAYLAND_DISPLAY=wayland-1 and no X server at DISPLAY=:0"},
        MessageCase{"AnUnknownPlatform",
                    {"nonesuch", ":0", std::nullopt, ""},
                    "the platform \"nonesuch\" cannot be started"},
        MessageCase{"AnUnknownPlatformThenX11",
                    {"nonesuch;xcb", ":0", std::nullopt, ""},
                    "the platform \"nonesuch\" cannot be started and no X server at DISPLAY=:0"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Sets an environment variable (or unsets it, for nullptr) until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Qt's -platform and -display arguments win over the environment, as they do in Qt.
TEST(DisplayRequestFromEnvironment, TakesQtsArgumentsOverTheEnvironment)
{
    const ScopedVariable platform("QT_QPA_PLATFORM", "xcb"), display("DISPLAY", ":1"),
        wayland("WAYLAND_DISPLAY", nullptr), session("XDG_SESSION_TYPE", "x11");
    const char* plain[] = {"pixel-paths"};
    const TDisplayRequest fromEnvironment = TDisplayRequest::FromEnvironment(1, plain);
    EXPECT_EQ(fromEnvironment.platform, "xcb");
    EXPECT_EQ(fromEnvironment.display, ":1");
    EXPECT_EQ(fromEnvironment.waylandDisplay, std::nullopt);
    EXPECT_EQ(fromEnvironment.sessionType, "x11");

    const char* arguments[] = {"pixel-paths", "-platform", "wayland", "-display", ":7"};
    const TDisplayRequest fromArguments = TDisplayRequest::FromEnvironment(5, arguments);
    EXPECT_EQ(fromArguments.platform, "wayland");
    EXPECT_EQ(fromArguments.display, ":7");
}

}  // namespace
