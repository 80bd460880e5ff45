#include "CommandLine.h"

#include "Version.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: pixel-paths [Qt option]...\n"
    "       pixel-paths --help | --version\n"
    "\n"
    "Opens one window that sets a per-pixel canvas call and scan lines side by side and shows\n"
    "exactly what happens to colours between 24-bit true colour and an 8-bit palette.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Qt's standard options work too, e.g. -platform offscreen|xcb|wayland, -display :1.\n"
    "The manual: man pixel-paths\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("pixel-paths " PIXEL_PATHS_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}
