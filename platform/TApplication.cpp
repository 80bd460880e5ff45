#include "TApplication.h"

#include "Dialogs.h"
#include "QtColor.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace {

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

// Made before main, never destroyed (see TApplication.h). Whatever it still holds when the
// process ends stays reachable from here, so a leak checker sees nothing lost.
TApplication* MakeTheApplication()
{
    return new TApplication;
}

TApplication* const Application = MakeTheApplication();

TApplication::~TApplication() = default;

void TApplication::Initialize()
{
    if (qt_)
        return;
    const std::string programPath = ExecutablePath();
    if (title_.empty())
        title_ = std::filesystem::path(programPath).filename().string();
    qt_ = std::make_unique<TWindowSystem>(programPath, title_);
    QGuiApplication::setDesktopFileName(PIXEL_PATHS_APP_ID);
    QApplication::setWindowIcon(GridIcon());
    // Han characters take their Traditional Chinese forms wherever a font has no glyph of its
    // own, whatever the desktop's language.
    QFont font = QApplication::font();
    font.setFamilies({font.family(), "Noto Sans CJK TC"});
    QApplication::setFont(font);
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (qt_ && !terminated_ && MainForm()) {
        qt_->NameMissingFonts(*MainForm()->Handle());
        MainForm()->Show();
        running_ = true;
        const int code = qt_->Application().exec();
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
        qt_->Application().exit(exitCode);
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
