#include "TApplication.h"

#include "Dialogs.h"
#include "QtColor.h"
#include "TColorGrid.h"
#include "TForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

#include <unistd.h>

#include <iostream>

// The Qt application, and the one-word argument list it keeps pointers into for its life.
struct TApplication::QtState {
    std::string programPath;
    int argc = 1;
    char* argv[2] = {programPath.data(), nullptr};
    QApplication application{argc, argv};
    QTranslator qtTexts;

    explicit QtState(std::string path) : programPath(std::move(path)) {}
};

namespace {

TApplication theApplication;

// The window icon: the colour grid's 16 cells, drawn rather than loaded, so it needs no file.
QIcon GridIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int i = 0; i < TColorGrid::kCells; ++i) {
        painter.fillRect(2 + i % 4 * 15, 2 + i / 4 * 15, 14, 14, ToQColor(TColorGrid::CellColor(i)));
    }
    return QIcon(pixmap);
}

// The running executable's path, read from the system rather than from the command line.
std::string ExecutablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("pixel-paths");
}

}  // namespace

TApplication* const Application = &theApplication;

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    Finalize();
}

void TApplication::Initialize()
{
    if (qt_)
        return;
    qt_ = std::make_unique<QtState>(ExecutablePath());
    QGuiApplication::setDesktopFileName(PIXEL_PATHS_APP_ID);
    QApplication::setWindowIcon(GridIcon());
    if (title_.empty())
        title_ = QFileInfo(QString::fromStdString(qt_->programPath)).fileName().toStdString();
    // Han characters take their Traditional Chinese forms wherever a font has no glyph of its
    // own, whatever the desktop's language.
    QFont font = QApplication::font();
    font.setFamilies({font.family(), "Noto Sans CJK TC"});
    QApplication::setFont(font);
    // Every text of the window is Traditional Chinese, so Qt's own texts (the list's context
    // menu, say) are too, whatever the desktop's language. Without the translations installed
    // they stay in English.
    if (qt_->qtTexts.load("qtbase_zh_TW", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_->qtTexts);
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (qt_ && !terminated_ && MainForm()) {
        MainForm()->Show();
        running_ = true;
        const int code = qt_->application.exec();
        running_ = false;
        if (!terminated_)
            exitCode_ = code;
    }
    Finalize();
}

void TApplication::Terminate(int exitCode)
{
    terminated_ = true;
    exitCode_ = exitCode;
    // Only a running loop is told: told before it runs, Qt would end every modal loop (a message
    // box's) at once, until the main loop had run.
    if (running_)
        qt_->application.exit(exitCode);
}

void TApplication::ResetTermination()
{
    terminated_ = false;
    exitCode_ = 0;
}

void TApplication::Finalize()
{
    forms_.clear();
    qt_.reset();
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TApplication::ShowException(const std::exception& error)
{
    if (!MainForm() || !MainForm()->Visible())
        std::cerr << title_ << ": " << error.what() << '\n';
    if (qt_)
        ShowMessage(error.what());
}
