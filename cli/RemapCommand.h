// pixel-paths remap: pictures to 8-bit indexed PNG or BMP files whose colour table is exactly a
// given palette, each pixel its nearest entry, many files at once.
#pragma once

// Runs the command on `argv`, whose first two arguments are the program's name and "remap",
// and returns the exit status: 0 when every input was written, 1 when any failed (each named on
// standard error with its reason; the others are still done), 2 for a usage error (the usage
// line on standard error). Needs no display and no application object. A TERM, INT or HUP ends
// it at once by that signal, the outputs already written kept and no partial file left.
int RunRemap(int argc, char** argv);
