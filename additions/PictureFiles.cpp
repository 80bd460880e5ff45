#include "PictureFiles.h"

#include "BmpWriter.h"
#include "Exceptions.h"
#include "FileWriting.h"
#include "PaletteFile.h"
#include "QtPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include <optional>

namespace {

struct TSaveChoice {
    QString path;
    int filter;
};

// The folder the last save went to, for the next dialog; kept only while the program runs.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// Asks for a file to save to with the desktop's standard dialog, offering `filters` ("PNG 圖檔
// (*.png)"), each with the suffix added to a name without one. Nothing when the user cancels.
std::optional<TSaveChoice> AskSavePath(QWidget* parent, const QString& title, const QStringList& filters,
                                       const QStringList& suffixes, const QString& name)
{
    QString folder = LastFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();

    QFileDialog dialog(parent, title, folder);
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffixes.value(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters, &suffixes](const QString& filter) {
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

// The bytes of `bitmap` as a PNG file, from `image`, its ToQImage.
QByteArray PngOf(const TBitmap& bitmap, const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw EInvalidGraphicOperation("A picture of " + std::to_string(bitmap.Width()) + " x " +
                                       std::to_string(bitmap.Height()) + " pixels cannot be written as a PNG");
    return png;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap)
{
    const QByteArray png = PngOf(bitmap, ToQImage(bitmap));
    return {png.begin(), png.end()};
}

void SavePicture(const TBitmap& bitmap, const std::string& path, TPictureFileType type)
{
    WriteFileReplacing(path, type == TPictureFileType::Png ? EncodePng(bitmap) : WriteBmp(bitmap));
}

void CopyPicture(const TBitmap& bitmap)
{
    const QImage image = ToQImage(bitmap);
    const QByteArray png = PngOf(bitmap, image);
    auto* data = new QMimeData;
    data->setData("image/png", png);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

void SavePictureAs(QWidget* parent, const TBitmap& bitmap)
{
    const bool indexed = bitmap.PixelFormat() == pf8bit;
    const QStringList filters = {
        QString::fromUtf8(indexed ? "BMP 圖檔，8 位元，附 256 色調色盤 (*.bmp)" : "BMP 圖檔，24 位元 (*.bmp)"),
        QString::fromUtf8(indexed ? "PNG 圖檔，8 位元索引色，附 256 色調色盤 (*.png)" : "PNG 圖檔，24 位元 RGB (*.png)"),
    };
    const std::optional<TSaveChoice> choice =
        AskSavePath(parent, QString::fromUtf8("儲存圖片"), filters, {"bmp", "png"}, QString::fromUtf8("肖像.bmp"));
    if (!choice)
        return;
    const QString suffix = QFileInfo(choice->path).suffix().toLower();
    const TPictureFileType type = suffix == "png"   ? TPictureFileType::Png
                                  : suffix == "bmp" ? TPictureFileType::Bmp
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
    WriteFileReplacing(NativePath(choice->path),
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}
