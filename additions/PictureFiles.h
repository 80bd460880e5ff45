// The picture and palettes taken out of the program, and pictures brought in: the clipboard, and
// files through the desktop's standard file dialogs. The encoding is PictureFile's (and
// PaletteFile's); this is the dialog side.
#pragma once

#include "Palette.h"
#include "TBitmap.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <string_view>

class QWidget;

// Puts the picture on the clipboard, as image/png (EncodePng) and as an image for Qt programs.
void CopyPicture(const TBitmap& bitmap);

// Asks where to save the picture, offering BMP and PNG at its pixel format and the name `stem`
// with the first type's suffix, and saves it there: as a PNG when the name ends in .png, a BMP
// when it ends in .bmp, else as the chosen file type says (adding its suffix when the name has
// none). Nothing when the user cancels; the errors of SavePicture when the file cannot be written.
void SavePictureAs(QWidget* parent, const TBitmap& bitmap, const QString& stem = QString::fromUtf8("肖像"));

// Asks where to save `entries` as a GIMP palette (GimpPalette, each entry named `label` and its
// position) and saves it there. `name` is the file name offered.
void ExportPaletteAs(QWidget* parent, std::span<const TPaletteEntry> entries, std::string_view label,
                     const QString& title, const QString& name);

// The name patterns of every picture Qt's image readers take here ("*.png", "*.jpg", ...), asked
// of them when called: the plugins installed count.
QStringList ReadablePicturePatterns();

// Asks for a picture to open with the desktop's standard dialog, which offers the pictures Qt's
// readers take (ReadablePicturePatterns) and every file; the path as the file system spells it,
// or nothing when the user cancels. The dialog starts in the folder of the last file opened or
// saved.
std::optional<std::string> AskPictureToOpen(QWidget* parent);
