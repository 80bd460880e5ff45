// The picture and palettes taken out of the program: the clipboard, picture files, palette
// files, each through the desktop's standard save dialog.
#pragma once

#include "IndexedPictureFile.h"
#include "Palette.h"
#include "TBitmap.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The picture as a PNG file at its own pixel format: 8-bit indexed with its 256-entry palette,
// or 24-bit RGB.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);

// Writes the picture to `path` as a BMP (WriteBmp) or a PNG (EncodePng), whole or not at all
// (WriteFileReplacing, whose errors it throws).
void SavePicture(const TBitmap& bitmap, const std::string& path, TPictureFileType type);

// Puts the picture on the clipboard, as image/png (EncodePng) and as an image for Qt programs.
void CopyPicture(const TBitmap& bitmap);

// Asks where to save the picture, offering BMP and PNG at its pixel format, and saves it there:
// as a PNG when the name ends in .png, a BMP when it ends in .bmp, else as the chosen file type
// says (adding its suffix when the name has none). Nothing when the user cancels; the errors of
// SavePicture when the file cannot be written.
void SavePictureAs(QWidget* parent, const TBitmap& bitmap);

// Asks where to save `entries` as a GIMP palette (GimpPalette, each entry named `label` and its
// position) and saves it there. `name` is the file name offered.
void ExportPaletteAs(QWidget* parent, std::span<const TPaletteEntry> entries, std::string_view label,
                     const QString& title, const QString& name);
