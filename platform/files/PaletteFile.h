// Palettes as GIMP palette files (.gpl), which GIMP, Inkscape and Pillow read: written, and read
// back.
#pragma once

#include "Palette.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text of a GIMP palette holding `entries` in their order, each on a line of its own as
// red, green and blue, then a tab and its name: `label`, a space and its position (0 first).
// The header is the one line "GIMP Palette": Pillow's reader counts a "Name:" or "Columns:"
// line as an entry, which would move every colour after it.
std::string GimpPalette(std::span<const TPaletteEntry> entries, std::string_view label);

// The entries of the GIMP palette `text`, in order and count (a colour may repeat): the line
// "GIMP Palette", then optional "Name:" and "Columns:" lines, then one colour a line as red,
// green and blue (0 to 255, separated by blanks) and an optional name; lines starting with "#"
// and blank lines may come anywhere; lines may end in CR LF. Throws EParserError naming `name`,
// the line and column and the reason in Traditional Chinese for anything else, for no colour at
// all and for more than 256.
std::vector<TPaletteEntry> ParseGimpPalette(std::string_view text, const std::string& name);

// ParseGimpPalette on the file `path`. Throws EFOpenError, naming the file and the reason, when
// it cannot be read (missing, a folder, no permission, larger than 1 MB), and what the parser
// throws.
std::vector<TPaletteEntry> ReadGimpPalette(const std::string& path);
