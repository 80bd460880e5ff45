#include "TApplication.h"

#include "Dialogs.h"
#include "TForm.h"
#include "Resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

#include <unistd.h>

#include <iostream>
#include <vector>

// The Qt application and the argument list it keeps pointers into for its life: the program's
// path, then the command line's arguments. Qt takes out the options it knows.
struct TApplication::QtState {
    std::string programPath;
    std::vector<char*> argv;
    int argc;
    QApplication application;
    QTranslator qtTexts;

    QtState(std::string path, int argumentCount, char** arguments)
        : programPath(std::move(path)), argv(Arguments(programPath, argumentCount, arguments)),
          argc(static_cast<int>(argv.size()) - 1), application(argc, argv.data())
    {
    }

    static std::vector<char*> Arguments(std::string& path, int argumentCount, char** arguments)
    {
        std::vector<char*> argv{path.data()};
        for (int i = 1; i < argumentCount; ++i)
            argv.push_back(arguments[i]);
        argv.push_back(nullptr);
        return argv;
    }
};

namespace {

TApplication theApplication;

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

TApplication* const Application = &theApplication;

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    Finalize();
}

void TApplication::Initialize()
{
    Initialize(0, nullptr);
}

void TApplication::Initialize(int argc, char** argv)
{
    if (qt_)
        return;
    qt_ = std::make_unique<QtState>(ExecutablePath(), argc, argv);
    title_ = QFileInfo(QString::fromStdString(qt_->programPath)).fileName().toStdString();
    if (qt_->argc > 1) {
        const std::string argument = qt_->argv[1];
        std::cerr << title_ << ": " << (argument.starts_with('-') ? "unknown option" : "unexpected argument")
                  << " '" << argument << "'\nTry '" << title_ << " --help' for more information.\n";
        Terminate(2);
        return;
    }
    QGuiApplication::setDesktopFileName(PIXEL_PATHS_APP_ID);
    QApplication::setWindowIcon(WindowIcon());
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
        exitCode_ = qt_->application.exec();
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
