/*
 * Moves pictures and palettes between the program and the desktop, through the clipboard and modal
 * file dialogs. Both kinds of save go through AskSavePath, which only settles a path and a file
 * type; the caller then encodes and writes. Saving and opening share one remembered folder:
 * StartFolder reads it before a dialog is shown, and it is updated only once a file is accepted. A
 * cancelled dialog comes back as an empty optional, and the callers then return without writing
 * anything.
 */
#include "PictureFiles.h"

#include "FileWriting.h"
#include "PaletteFile.h"
#include "PictureFile.h"
#include "QtPicture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QStandardPaths>

#include <optional>

namespace {

struct TSaveChoice {
    QString path;
    // An index into the `filters` given to AskSavePath; 0 also stands for a filter the dialog
    // reports that is not in that list.
    int filter;
};

// The folder the last save went to, for the next dialog; kept only while the program runs.
QString& LastFolder()
{
    // Handed out by reference, so callers set it by assigning to the call's result.
    static QString folder;
    return folder;
}

// Where a file dialog starts: the folder of the last file opened or saved, else the pictures
// folder, else home.
QString StartFolder()
{
    QString folder = LastFolder();
    // The remembered folder may have been removed since it was used, so it is checked each time;
    // the fallback changes only this copy, not the stored value.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

// Asks for a file to save to with the desktop's standard dialog, offering `filters` ("PNG 圖檔
// (*.png)"), each with the suffix added to a name without one. Nothing when the user cancels.
std::optional<TSaveChoice> AskSavePath(QWidget* parent, const QString& title, const QStringList& filters,
                                       const QStringList& suffixes, const QString& name)
{
    QFileDialog dialog(parent, title, StartFolder());
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // Set here for the first filter, since the signal below comes only when the user picks
    // another. `filters` and `suffixes` run in parallel.
    dialog.setDefaultSuffix(suffixes.value(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &filters, &suffixes](const QString& filter) {
                         // An unknown filter gives index -1, for which value() returns an empty
                         // string: no suffix is then added.
                         dialog.setDefaultSuffix(suffixes.value(static_cast<int>(filters.indexOf(filter))));
                     });
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    LastFolder() = QFileInfo(path).absolutePath();
    return TSaveChoice{path, static_cast<int>(std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0))};
}

// A path as the file system spells it.
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void CopyPicture(const TBitmap& bitmap)
{
    const std::vector<std::uint8_t> png = EncodePng(bitmap);
    auto* data = new QMimeData;
    // This QByteArray constructor copies the bytes, so the clipboard data does not depend on `png`
    // after the return.
    data->setData("image/png",
                  QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
    data->setImageData(ToQImage(bitmap));
    // The clipboard takes ownership of `data`, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void SavePictureAs(QWidget* parent, const TBitmap& bitmap, const QString& stem)
{
    const bool indexed = bitmap.PixelFormat() == pf8bit;
    // The order matters: BMP at 0 and PNG at 1 must match both the suffix list and the test for
    // filter 1 below.
    const QStringList filters = {
        QString::fromUtf8(indexed ? "BMP 圖檔，8 位元，附 256 色調色盤 (*.bmp)" : "BMP 圖檔，24 位元 (*.bmp)"),
        QString::fromUtf8(indexed ? "PNG 圖檔，8 位元索引色，附 256 色調色盤 (*.png)"
                                  : "PNG 圖檔，24 位元 RGB (*.png)"),
    };
    const std::optional<TSaveChoice> choice =
        AskSavePath(parent, QString::fromUtf8("儲存圖片"), filters, {"bmp", "png"}, stem + ".bmp");
    if (!choice)
        return;
    const QString suffix = QFileInfo(choice->path).suffix().toLower();
    // The name's own suffix outranks the filter: "a.PNG" is saved as a PNG even under the BMP
    // filter, while "photo.v2" has a suffix that decides nothing, so filter 1 makes it a PNG.
    const TPictureFileType type = suffix == "png"       ? TPictureFileType::Png
                                  : suffix == "bmp"     ? TPictureFileType::Bmp
                                  : choice->filter == 1 ? TPictureFileType::Png
                                                        : TPictureFileType::Bmp;
    SavePicture(bitmap, NativePath(choice->path), type);
}

void ExportPaletteAs(QWidget* parent, std::span<const TPaletteEntry> entries, std::string_view label,
                     const QString& title, const QString& name)
{
    const std::optional<TSaveChoice> choice =
        AskSavePath(parent, title, {QString::fromUtf8("GIMP 調色盤 (*.gpl)")}, {"gpl"}, name);
    if (!choice)
        return;
    const std::string text = GimpPalette(entries, label);
    // The bytes are passed as a view into `text`, which has to outlive the call.
    WriteFileReplacing(NativePath(choice->path), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

QStringList ReadablePicturePatterns()
{
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(suffix).toLower();
    // Lowering the case can make two format names equal, so duplicates go only after the loop.
    patterns.removeDuplicates();
    return patterns;
}

std::optional<std::string> AskPictureToOpen(QWidget* parent)
{
    QFileDialog dialog(parent, QString::fromUtf8("開啟圖片"), StartFolder());
    dialog.setObjectName("OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QString::fromUtf8("圖片 (%1)").arg(ReadablePicturePatterns().join(' ')), QString::fromUtf8("所有檔案 (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    LastFolder() = QFileInfo(path).absolutePath();
    return NativePath(path);
}
