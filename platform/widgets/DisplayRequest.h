// What the program asks the window system to open, and what to tell the user when nothing opens.
#pragma once

#include <optional>
#include <string>

struct TDisplayRequest {
    // The platforms asked for, as Qt takes them (a ';'-separated list, each entry maybe with
    // ':'-options), from -platform or else QT_QPA_PLATFORM; empty when Qt chooses.
    std::string platform;
    std::optional<std::string> display;         // DISPLAY, or -display: the X server
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY: the Wayland compositor
    std::string sessionType;                    // XDG_SESSION_TYPE, which Qt's choice follows

    // Read from the environment, with Qt's -platform and -display arguments taking precedence.
    static TDisplayRequest FromEnvironment(int argc, const char* const* argv);
};

// One line, starting with `title` and without a line break: what could not be opened for
// `request` and which of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM to set.
std::string CannotOpenDisplayMessage(const std::string& title, const TDisplayRequest& request);
