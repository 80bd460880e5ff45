// The program's own options, answered before the window system comes up.
#pragma once

#include <optional>

// `remap` as the first argument runs that command (RemapCommand.h) and ends with its status,
// before anything of the window is made. Otherwise --help (or -h) prints the usage text and
// --version the program's name and version, both on standard output, and the program ends with
// status 0. An argument that is neither of them nor
// one of Qt's documented standard options (-platform NAME, -display X, -style=NAME, ...) is
// refused on standard error with a hint to --help, and the program ends with status 2, with or
// without a display. Arguments are read in order: the first of these that comes decides. With
// none of them, nothing is printed and the program runs: Application->Initialize hands the
// arguments to Qt, which takes its own options.
std::optional<int> AnswerCommandLine(int argc, char** argv);
