#include "WindowSystem.h"

#include "DisplayRequest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX declares SIGPIPE here, not <csignal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int kSmallestDepth = 16;

// A message held back while Qt starts, so that a start that fails can say it in one line.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

// Qt's message handler is a plain function, so what it needs lives here; there is one window
// system at a time. Made once and never destroyed, like the application object: a handler
// that runs while the process ends (Qt's own clean-up may log) never meets a destroyed one.
struct MessageHandlerState {
    std::string title;
    TDisplayRequest request;
    QtMessageHandler passOn = nullptr;  // the handler ours stands in front of: Qt's own, as a rule
    std::mutex lock;
    std::vector<HeldMessage> held;
    QString last;  // the last warning passed on while running
    std::atomic<bool> ending{false};
};

MessageHandlerState& HandlerState()
{
    static MessageHandlerState* const state = new MessageHandlerState;
    return *state;
}

void PassOnHeldMessages()
{
    MessageHandlerState& state = HandlerState();
    const std::lock_guard lock(state.lock);
    for (const HeldMessage& message : state.held) {
        const QMessageLogContext context(message.file.isNull() ? nullptr : message.file.constData(), message.line,
                                         message.function.isNull() ? nullptr : message.function.constData(),
                                         message.category.isNull() ? nullptr : message.category.constData());
        state.passOn(message.type, context, message.text);
    }
    state.held.clear();
}

// While Qt starts: no platform at all when Qt gives up (its fatal message, on which it would
// abort) means no display could be opened.
void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    MessageHandlerState& state = HandlerState();
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        std::cerr << CannotOpenDisplayMessage(state.title, state.request) << std::endl;
        // As when the display goes later: nothing of the program's is destroyed by exit().
        // NOLINTNEXTLINE(concurrency-mt-unsafe): Qt starts on the main thread, before any other.
        std::exit(1);
    }
    if (type == QtFatalMsg) {
        PassOnHeldMessages();
        state.passOn(type, context, text);
        return;
    }
    const std::lock_guard lock(state.lock);
    state.held.push_back({type, context.file, context.function, context.category, context.line, text});
}

// Whether the connection to the X server is broken for good. Qt's X11 platform checks this
// before each round of events and ends the process with exit(1) when it is. (On Wayland, Qt ends
// the process itself with _exit(1), after a line of its own.)
bool DisplayLost()
{
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
#endif
    return false;
}

// While the program runs: a warning that comes with the display gone is the window system's last
// word before it ends the process (Qt's X11 platform calls exit(1), after its own line and, on
// some paths, one from Xlib too). The program says it once in its own words and ends as the
// window system would, with exit(1): nothing of the program is destroyed by that (see
// TApplication.h), so it is safe from inside Qt's event dispatch.
void WhileRunning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    MessageHandlerState& state = HandlerState();
    if (state.ending)
        return;
    if (type != QtDebugMsg && type != QtInfoMsg && DisplayLost()) {
        // Another thread leaves the ending to the main thread, which meets the same broken
        // connection before its next events.
        if (QThread::currentThread() == qApp->thread() && !state.ending.exchange(true)) {
            std::cerr << state.title << ": lost the connection to the display";
            if (state.request.display && !state.request.display->empty())
                std::cerr << " (X server " << *state.request.display << ")";
            std::cerr << std::endl;
            // NOLINTNEXTLINE(concurrency-mt-unsafe): only the main thread gets here, and only once.
            std::exit(1);
        }
        return;
    }
    // A warning that repeats the one just passed on is not said again, whatever it says: the
    // repeat tells the user nothing new, and Qt says some warnings once for each thread or each
    // event that meets the same fault (on Wayland, each of its threads that meets the broken
    // connection says so before Qt ends the process with _exit(1)). Matching those warnings by
    // their text instead would break as Qt's wording changes.
    const std::lock_guard lock(state.lock);
    if (text == state.last)
        return;
    state.last = text;
    state.passOn(type, context, text);
}

// The smallest colour depth among the screens, in bits per pixel. Qt draws only on true-colour
// screens (16 bits and more); on a screen of indexed colour (8 bits, as some VNC servers still
// run) every paint fails and the window stays black.
int SmallestScreenDepth()
{
    int smallest = 32;
    for (const QScreen* screen : QGuiApplication::screens())
        smallest = std::min(smallest, screen->depth());
    return smallest;
}

double SmallestDevicePixelRatio()
{
    double smallest = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        smallest = std::min(smallest, screen->devicePixelRatio());
    return smallest;
}

}  // namespace

TWindowSystem::TWindowSystem(std::string programPath, int argc, char** argv, const std::string& title)
    : programPath_(std::move(programPath))
{
    for (int i = 1; i < argc; ++i)
        arguments_.emplace_back(argv[i]);
    MessageHandlerState& state = HandlerState();
    state.title = title;
    state.request = TDisplayRequest::FromEnvironment(argc, argv);
    state.ending = false;
    // Each way the window system ends the program writes a last line, the program's or Qt's; with
    // standard error a pipe whose reader has gone, that write must fail, not kill the process by
    // SIGPIPE before it ends with its status 1. So must a write to a display's socket that has gone.
    ::signal(SIGPIPE, SIG_IGN);
    // Until Qt is up, its messages are held back (and passed on once it is).
    state.passOn = qInstallMessageHandler(WhileStarting);
    Start();
    if (const int depth = SmallestScreenDepth(); depth < kSmallestDepth) {
        // Nothing is made yet; as when the display is lost, the process ends at once.
        std::cerr << state.title << ": the screen has " << depth << "-bit colour, on which the window cannot be "
                  << "drawn; use a screen of 24-bit colour (an X server started with a depth of 24, such as "
                  << "Xvfb -screen 0 1280x1024x24 or a VNC server with -depth 24)" << std::endl;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): only the main thread gets here, and only once.
        std::exit(1);
    }
    if (const double ratio = SmallestDevicePixelRatio(); ratio < 1) {
        // Below 1, Qt 6 scales each control's size but not its place in the window. The window
        // is drawn at its designed size instead, on every screen at least 1.
        application_.reset();
        bool given = false;
        const double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
        qputenv("QT_SCALE_FACTOR", QByteArray::number((given && global > 0 ? global : 1.0) / ratio));
        std::cerr << state.title << ": the screen's scale factor " << ratio
                  << " is below 1, at which the window's controls are drawn out of place; it opens at scale 1"
                  << std::endl;
        Start();
    }
    qInstallMessageHandler(WhileRunning);
}

std::optional<double> TWindowSystem::ScaleFactorToFit(TWindowPlace designed, TSize window) const
{
    const QScreen* screen = QGuiApplication::screenAt(QPoint(designed.left, designed.top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const double ratio = screen->devicePixelRatio();
    // Qt gives the area in the window's units, each rounded to the nearest whole one: the device
    // pixels it holds are the fewest that round so, or all of them at scale 1.
    const QRect area = screen->availableGeometry();
    if (area.isEmpty())  // a screen that has not said its size yet: nothing to fit
        return std::nullopt;
    auto device = [ratio](int units) {
        return ratio == 1 ? units : static_cast<int>(std::ceil((units - 0.5) * ratio));
    };
    const TSize available{device(area.width()), device(area.height())};
    auto pixels = [&window](double scale) {
        return std::to_string(std::lround(window.width * scale)) + " x " +
               std::to_string(std::lround(window.height * scale));
    };
    auto fits = [&](double scale) {
        return std::lround(window.width * scale) <= available.width &&
               std::lround(window.height * scale) <= available.height;
    };
    if (fits(ratio))
        return std::nullopt;
    const double chosen = ScaleToFit(ratio, available, window);
    std::cerr << HandlerState().title << ": the window, " << pixels(ratio) << " pixels at scale " << ratio
              << ", is larger than the screen's available area; ";
    if (chosen < ratio)
        std::cerr << "it opens at scale " << chosen;
    if (!fits(chosen))
        std::cerr << (chosen < ratio ? ", where " : "") << "parts of it lie outside the screen, since below scale 1 "
                  << "its controls are drawn out of place";
    std::cerr << std::endl;
    if (chosen >= ratio)
        return std::nullopt;
    bool given = false;
    const double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    return (given && global > 0 ? global : 1.0) * chosen / ratio;
}

void TWindowSystem::StartAgain(double scaleFactor)
{
    qtTexts_.reset();
    application_.reset();
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scaleFactor));
    qInstallMessageHandler(WhileStarting);
    Start();
    qInstallMessageHandler(WhileRunning);
}

void TWindowSystem::Start()
{
    argv_ = {programPath_.data()};
    for (std::string& argument : arguments_)
        argv_.push_back(argument.data());
    argc_ = static_cast<int>(argv_.size());
    argv_.push_back(nullptr);
    application_ = std::make_unique<QApplication>(argc_, argv_.data());
    PassOnHeldMessages();
}

std::vector<std::string> TWindowSystem::ArgumentsLeft() const { return {argv_.begin() + 1, argv_.begin() + argc_}; }

TWindowSystem::~TWindowSystem()
{
    qInstallMessageHandler(HandlerState().passOn);
    qtTexts_.reset();
    application_.reset();
}

void TWindowSystem::TranslateQtTexts(const std::string& language)
{
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QString::fromStdString("qtbase_" + language), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts.get());
        qtTexts_ = std::move(texts);
    }
}

void TWindowSystem::NameMissingFonts(const QWidget& window)
{
    std::vector<std::pair<QString, const QWidget*>> texts{{window.windowTitle(), &window}};
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts.emplace_back(button->text(), button);
    for (const auto& [text, widget] : texts) {
        // The metrics of the widget's font answer for its fallback fonts too.
        const QFontMetrics metrics(widget->font());
        for (const char32_t c : text.toUcs4())
            if (QChar::script(c) == QChar::Script_Han && !metrics.inFontUcs4(c)) {
                std::cerr << HandlerState().title
                          << ": no installed font has the Han characters of the window's texts, "
                          << "which show as boxes; install the Debian package fonts-noto-cjk" << std::endl;
                return;
            }
    }
}
