// The program's own options, answered before the window system comes up.
#pragma once

#include <optional>

// --help (or -h) prints the usage text and --version the program's name and version, both on
// standard output; then the program ends with the status returned (0). Without either, nothing
// is printed and the program runs: Application->Initialize hands the arguments to Qt, which
// takes its own standard options (-platform, -display, ...) and refuses the rest.
std::optional<int> AnswerCommandLine(int argc, char** argv);
