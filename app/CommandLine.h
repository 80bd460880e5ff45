// The program's own options, answered before the window system comes up.
#pragma once

#include <optional>
#include <string>

// `remap` as the first argument runs that command (RemapCommand.h) and ends with its status,
// before anything of the window is made. Otherwise --help (or -h) prints the usage text and
// --version the program's name and version, both on standard output, and the program ends with
// status 0. One argument that is not an option is the FILE to open (after "--", whatever it looks
// like). An option that is neither of them nor one of Qt's documented standard options
// (-platform NAME, -display X, -style=NAME, ...), and a second FILE, are refused on standard
// error with a hint to --help, and the program ends with status 2, with or without a display.
// Arguments are read in order: the first of these that comes decides. With none of them, nothing
// is printed and the program runs: TakeFileArgument takes the FILE out, and
// Application->Initialize hands the rest to Qt, which takes its own options.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// The FILE of a command line AnswerCommandLine let through, taken out of argv (with the "--"
// before it) so that only Qt's options are left; nothing when there is none.
std::optional<std::string> TakeFileArgument(int& argc, char** argv);
