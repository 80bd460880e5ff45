/*
 * Gathers which window system was asked for and turns a failure to open it into one line of text.
 * FromEnvironment reads the variables first and lets the arguments replace them.
 * CannotOpenDisplayMessage then sorts the requested platforms into X11, Wayland and others, and
 * joins a reason for each kind with " and ".
 */
#include "DisplayRequest.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::optional<std::string> Variable(const char* name)
{
    // getenv returns null only for an unset variable, so one that is set but empty stays distinct
    // from one that is absent.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The platform names of a list such as "wayland;xcb" or "offscreen:size=800x600".
std::vector<std::string> PlatformNames(std::string_view list)
{
    std::vector<std::string> names;
    // For "wayland;xcb:a=1" the first pass finds ';' at 7, adds "wayland" and leaves "xcb:a=1";
    // the second finds none, drops the option after ':', adds "xcb" and ends the loop. Empty
    // entries, as between two ';', add nothing.
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (const std::string_view name = entry.substr(0, entry.find(':')); !name.empty())
            names.emplace_back(name);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return names;
}

}  // namespace

TDisplayRequest TDisplayRequest::FromEnvironment(int argc, const char* const* argv)
{
    TDisplayRequest request{Variable("QT_QPA_PLATFORM").value_or(""), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                            Variable("XDG_SESSION_TYPE").value_or("")};
    // Stops one short of the last argument so that argv[i + 1] is a real value; an option given
    // last without a value is ignored. When an option is repeated, the later value wins.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-platform" || option == "--platform")
            request.platform = argv[i + 1];
        else if (option == "-display" || option == "--display")
            request.display = argv[i + 1];
    }
    return request;
}

std::string CannotOpenDisplayMessage(const std::string& title, const TDisplayRequest& request)
{
    bool x11 = false;
    bool wayland = false;
    // Holds the first platform that is neither X11 nor Wayland; later ones are not reported.
    std::string other;
    for (const std::string& name : PlatformNames(request.platform)) {
        if (name == "xcb")
            x11 = true;
        else if (name.starts_with("wayland"))
            wayland = true;
        else if (other.empty())
            other = name;
    }
    if (request.platform.empty()) {
        // Qt's own choice: X11, tried after Wayland when the session says it is one.
        x11 = true;
        wayland = request.waylandDisplay || request.sessionType == "wayland";
    }

    std::string what;
    // The separator goes in only once there is some text, so a single reason stands without " and
    // ".
    auto add = [&what](const std::string& reason) { what += (what.empty() ? "" : " and ") + reason; };
    if (!other.empty())
        add("the platform \"" + other + "\" cannot be started");
    if (wayland)
        add(request.waylandDisplay && !request.waylandDisplay->empty()
                ? "no Wayland compositor at WAYLAND_DISPLAY=" + *request.waylandDisplay
                : "no Wayland compositor at wayland-0 (WAYLAND_DISPLAY is not set)");
    if (x11)
        add(request.display && !request.display->empty() ? "no X server at DISPLAY=" + *request.display
                                                         : "DISPLAY is not set");
    return title + ": cannot open a display: " + what +
           "; set DISPLAY to a running X server, WAYLAND_DISPLAY to a running Wayland compositor, "
           "or QT_QPA_PLATFORM to the window system to use (xcb or wayland)";
}
