#include "TApplication.h"

#include "Dialogs.h"
#include "EventDispatch.h"
#include "PixelConversion.h"
#include "Resources.h"
#include "TForm.h"
#include "Version.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <vector>

namespace {

// The window icon: the drawing the desktop's icon is rendered from, at the sizes rendered.
QIcon WindowIcon()
{
    QIcon icon;
    for (const char* name : {"pixel-paths-48.png", "pixel-paths-256.png"}) {
        const auto png = FindResource(name);
        QPixmap pixmap;
        pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
        icon.addPixmap(pixmap);
    }
    return icon;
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
TApplication* MakeTheApplication() { return new TApplication; }

// NOLINTNEXTLINE(cert-err58-cpp): it must exist before main; if it cannot be made, nothing can run.
TApplication* const Application = MakeTheApplication();

// The controls run their handlers through Dispatch without knowing the application.
TApplication::TApplication()
{
    SetEventDispatcher([this](const std::function<void()>& handler) { Dispatch(handler); });
}

void TApplication::Initialize() { Initialize(0, nullptr); }

void TApplication::Initialize(int argc, char** argv)
{
    if (qt_)
        return;
    const std::string programPath = ExecutablePath();
    title_ = std::filesystem::path(programPath).filename().string();
    qt_ = std::make_unique<TWindowSystem>(programPath, argc, argv, title_);
    if (const std::vector<std::string> left = qt_->ArgumentsLeft(); !left.empty()) {
        const std::string& argument = left.front();
        std::cerr << title_ << ": " << (argument.starts_with('-') ? "unknown option" : "unexpected argument") << " '"
                  << argument << "'\nTry '" << title_ << " --help' for more information.\n";
        Terminate(2);
        return;
    }
    ConversionPool();  // the conversion workers start and read their tables while the window is built
    SetUpQt();
}

void TApplication::SetUpQt()
{
    QGuiApplication::setDesktopFileName(PIXEL_PATHS_APP_ID);
    QApplication::setWindowIcon(WindowIcon());
    // Han characters take their Traditional Chinese forms wherever a font has no glyph of its
    // own, whatever the desktop's language.
    QFont font = QApplication::font();
    font.setFamilies({font.family(), "Noto Sans CJK TC"});
    QApplication::setFont(font);
    // Every text of the window is Traditional Chinese, so Qt's own texts (the list's context
    // menu, say) are too, whatever the desktop's language.
    qt_->TranslateQtTexts("zh_TW");
}

std::optional<double> TApplication::ScaleFactorToFit(const TForm& mainForm) const
{
    if (!qt_)
        return std::nullopt;
    return qt_->ScaleFactorToFit({mainForm.Left(), mainForm.Top()}, {mainForm.Width(), mainForm.Height()});
}

void TApplication::StartAgain(double scaleFactor)
{
    qt_->StartAgain(scaleFactor);
    SetUpQt();
}

void TApplication::AddForm(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::Run()
{
    if (qt_ && !terminated_ && MainForm()) {
        qt_->NameMissingFonts(*MainForm()->Handle());
        MainForm()->Show();
        exitCode_ = qt_->Application().exec();
    }
    Finalize();
}

void TApplication::Terminate(int exitCode)
{
    terminated_ = true;
    exitCode_ = exitCode;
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
