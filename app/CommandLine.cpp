#include "CommandLine.h"

#include "RemapCommand.h"
#include "Version.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: pixel-paths [Qt option]... [[--] FILE]\n"
    "       pixel-paths --help | --version\n"
    "       pixel-paths remap [-p PALETTE] [-f png|bmp] [-j N] [--force] [-q] [--stats]\n"
    "                         (-o OUTPUT INPUT | -d DIR INPUT...)\n"
    "\n"
    "Opens one window that sets a per-pixel canvas call and scan lines side by side and shows\n"
    "exactly what happens to colours between 24-bit true colour and an 8-bit palette, on its\n"
    "stored portrait or on the picture in FILE (PNG, JPEG, BMP, GIF, WebP, TIFF, ...).\n"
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
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet",
};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount"};
constexpr std::string_view kQtOptionsJoined[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N> bool OneOf(std::string_view option, const std::string_view (&names)[N])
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

// Reads the arguments in order: answers --help and --version, passes over Qt's options, and
// takes one FILE, whose index goes to `file` (0 for none); "--" makes the next argument the FILE
// whatever it looks like. The first argument that decides gives the exit status.
std::optional<int> Scan(int argc, char** argv, int* file)
{
    *file = 0;
    if (argc > 1 && std::string_view(argv[1]) == "remap")
        return RunRemap(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool fileNext = argument == "--";
        if (fileNext && ++i == argc)
            break;
        if (fileNext || !argument.starts_with('-')) {
            if (*file != 0)
                return Refuse("unexpected argument", argv[i]);
            *file = i;
            if (fileNext && i + 1 < argc)
                return Refuse("unexpected argument", argv[i + 1]);
            continue;
        }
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
        return Refuse("unknown option", argument);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    int file = 0;
    return Scan(argc, argv, &file);
}

std::optional<std::string> TakeFileArgument(int& argc, char** argv)
{
    int file = 0;
    if (Scan(argc, argv, &file) || file == 0)
        return std::nullopt;
    std::string path = argv[file];
    // The "--" before it goes too: Qt would take it for an argument of its own to leave.
    const int first = file > 1 && std::string_view(argv[file - 1]) == "--" ? file - 1 : file;
    const int removed = file - first + 1;
    for (int i = first; i + removed <= argc; ++i)
        argv[i] = argv[i + removed];
    argc -= removed;
    return path;
}
