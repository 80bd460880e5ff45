// A picture of the user's shown in place of the stored portrait: opened from the menu's dialog,
// dropped on the window or named on the command line; and the portrait shown again.
#pragma once

#include <QObject>
#include <QString>

#include <string>

class QEvent;
class TBitmap;
class TImage;

// Opens pictures into `image` while it lives, and keeps its accessible name saying which picture
// it shows and its size ("肖像圖片，257 × 306 像素", "photo.jpg，6000 × 4000 像素"). The image
// keeps its place and size and shows each picture whole (TImageFit::Whole). A file dropped
// anywhere on its window is opened, the first one when several are.
class TPictureOpener : public QObject {
public:
    explicit TPictureOpener(TImage& image);
    ~TPictureOpener() override;

    // Reads the picture in `path` (ReadPicture: any picture Qt's readers take, at 24 bits, its
    // alpha flattened over white) and shows it in place of the one shown, under a busy cursor.
    // The file is only read. When it cannot be read, throws the reader's error, which names the
    // file and the reason, and nothing changes: the picture, its format and the list stay.
    void Open(const std::string& path);

    // Asks for a picture with the open dialog and opens it, an error shown in a message box;
    // nothing when the user cancels.
    void AskAndOpen();

    // Shows the stored portrait again, at 24 bits, as the window opens with it.
    void RestorePortrait();

    // Starts reading `path` at once and shows it as soon as the message loop runs, once the
    // window is shown, an error shown in a message box over it.
    void OpenWhenShown(const std::string& path);

    // The file shown, as it was named; empty while the portrait is.
    const std::string& Path() const { return path_; }
    // The name of the picture shown: the file's name, or the portrait's.
    QString Name() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(TBitmap bitmap, const std::string& path);
    void NameThePicture();
    void AcceptDropsOnWindow();

    TImage& image_;
    QString portraitName_;
    std::string path_;
};
