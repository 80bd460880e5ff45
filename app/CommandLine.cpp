#include "CommandLine.h"

#include "RemapCommand.h"
#include "Version.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: pixel-paths [Qt option]...\n"
    "       pixel-paths --help | --version\n"
    "       pixel-paths remap [-p PALETTE] [-f png|bmp] [-j N] [--force] [-q] [--stats]\n"
    "                         (-o OUTPUT INPUT | -d DIR INPUT...)\n"
    "\n"
    "Opens one window that sets a per-pixel canvas call and scan lines side by side and shows\n"
    "exactly what happens to colours between 24-bit true colour and an 8-bit palette.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "  remap          pictures to 8-bit PNG or BMP files with exactly a given palette, each\n"
    "                 pixel its nearest entry; no display needed: pixel-paths remap --help\n"
    "\n"
    "Qt's standard options work too, e.g. -platform offscreen|xcb|wayland, -display :1.\n"
    "The manual: man pixel-paths\n";

// The standard options Qt's application objects document for every program and for X11; Qt
// takes them out of the command line itself. Qt reads "--name" as "-name".
constexpr std::string_view kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-session", "-display", "-geometry", "-style", "-stylesheet",
};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount"};
constexpr std::string_view kQtOptionsJoined[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool OneOf(std::string_view option, const std::string_view (&names)[N])
{
    for (std::string_view name : names)
        if (option == name)
            return true;
    return false;
}

int Refuse(const char* what, std::string_view argument)
{
    std::fprintf(stderr, "pixel-paths: %s '%.*s'\nTry 'pixel-paths --help' for more information.\n", what,
                 static_cast<int>(argument.size()), argument.data());
    return 2;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "remap")
        return RunRemap(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("pixel-paths " PIXEL_PATHS_VERSION);
            return 0;
        }
        const std::string_view option = argument.starts_with("--") ? argument.substr(1) : argument;
        if (OneOf(option, kQtOptionsWithValue)) {
            if (++i == argc)
                return Refuse("option needs a value:", argument);
            continue;
        }
        if (OneOf(option, kQtFlags))
            continue;
        bool joined = false;
        for (std::string_view prefix : kQtOptionsJoined)
            joined = joined || option.starts_with(prefix);
        if (joined)
            continue;
        return Refuse(argument.starts_with('-') ? "unknown option" : "unexpected argument", argument);
    }
    return std::nullopt;
}
