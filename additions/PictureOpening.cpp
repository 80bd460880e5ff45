#include "PictureOpening.h"

#include "BmpReader.h"
#include "BusyCursor.h"
#include "PictureFiles.h"
#include "PictureReader.h"
#include "Resources.h"
#include "TApplication.h"
#include "TImage.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <future>
#include <memory>
#include <optional>

namespace {

// The picture the window opens with, compiled into the program.
constexpr const char* kPortrait = "portrait.bmp";

// The first local file a drag carries, as the file system spells its path.
std::optional<std::string> DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return QFile::encodeName(url.toLocalFile()).toStdString();
    return std::nullopt;
}

}  // namespace

TPictureOpener::TPictureOpener(TImage& image) : image_(image), portraitName_(image.Handle()->accessibleName())
{
    // The control keeps its designed bounds whatever the picture's size, and shows it whole.
    image.SetFit(TImageFit::Whole);
    NameThePicture();
    AcceptDropsOnWindow();
    // Drags go to the control under the pointer that takes drops (the list does), else to the
    // window: a file is taken wherever it is dropped.
    qApp->installEventFilter(this);
}

TPictureOpener::~TPictureOpener() { qApp->removeEventFilter(this); }

QString TPictureOpener::Name() const
{
    return path_.empty() ? portraitName_ : QFileInfo(QFile::decodeName(path_.c_str())).fileName();
}

void TPictureOpener::Show(TBitmap bitmap, const std::string& path)
{
    image_.Picture()->Assign(std::move(bitmap));
    path_ = path;
    NameThePicture();
}

void TPictureOpener::NameThePicture()
{
    const TBitmap& bitmap = *image_.Picture()->Bitmap();
    image_.Handle()->setAccessibleName(
        QString::fromUtf8("%1，%2 × %3 像素").arg(Name()).arg(bitmap.Width()).arg(bitmap.Height()));
}

void TPictureOpener::Open(const std::string& path)
{
    const TBusyCursor busy;
    TBitmap picture = ReadPicture(path);
    Show(std::move(picture), path);
}

void TPictureOpener::AskAndOpen()
{
    if (const std::optional<std::string> path = AskPictureToOpen(image_.Handle()->window()))
        Application->Dispatch([this, &path] { Open(*path); });
}

void TPictureOpener::RestorePortrait() { Show(ReadBmp(FindResource(kPortrait)), {}); }

void TPictureOpener::OpenWhenShown(const std::string& path)
{
    // Read on a thread of its own while the window is built and shown, so that a large picture's
    // decoding overlaps the start; its error is thrown where the window can show it.
    auto reading = std::make_shared<std::future<TBitmap>>(std::async(std::launch::async, ReadPicture, path));
    QTimer::singleShot(0, this, [this, path, reading] {
        Application->Dispatch([this, &path, &reading] {
            const TBusyCursor busy;
            Show(reading->get(), path);
        });
    });
}

void TPictureOpener::AcceptDropsOnWindow()
{
    QWidget* window = image_.Handle()->window();
    if (window != image_.Handle())
        window->setAcceptDrops(true);
}

bool TPictureOpener::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == image_.Handle() && type == QEvent::ParentChange)
        AcceptDropsOnWindow();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* window = image_.Handle()->window();
    if (!target || window == image_.Handle() || target->window() != window)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<std::string> file = DroppedFile(drop->mimeData());
    if (!file)
        return false;  // text dropped on the list is the list's
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        // Read once the drop is done, so that the program the file came from is not kept
        // waiting by the read or by an error's message box.
        QTimer::singleShot(0, this, [this, path = *file] { Application->Dispatch([this, &path] { Open(path); }); });
    return true;
}
