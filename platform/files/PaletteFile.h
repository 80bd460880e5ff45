// Palettes as GIMP palette files (.gpl), which GIMP, Inkscape and Pillow read.
#pragma once

#include "Palette.h"

#include <span>
#include <string>
#include <string_view>

// The text of a GIMP palette holding `entries` in their order, each on a line of its own as
// red, green and blue, then a tab and its name: `label`, a space and its position (0 first).
// The header is the one line "GIMP Palette": Pillow's reader counts a "Name:" or "Columns:"
// line as an entry, which would move every colour after it.
std::string GimpPalette(std::span<const TPaletteEntry> entries, std::string_view label);
