// startup_probe MODE: one process of what pixel_bench times at start-up. It writes "painted" on
// standard output once its window has been painted (pixel_bench times that line from the
// process's start), then "key value" lines, then ends.
//   bare   a bare Qt window of the form's size: the floor
//   qt     the same window as the program's, written by hand in plain Qt: a QLabel with the
//          picture, a 4 x 4 grid, a QPlainTextEdit, five QPushButtons with the same captions
//          and font, and Qt's own texts in Traditional Chinese
//   form   the program's own window as app/main.cpp makes it; after the paint it clicks its
//          five buttons (the message box recorded), then idles a second with the event loop
//          running and gives the processor time that took
//   first  the program's window, then after a pause the first change of its picture to 8
//          bits in the process, and later ones after the same pause and back to back
//   open FILE    the program's window opening FILE at start, as `pixel-paths FILE` does:
//                "painted" once the picture has been painted in it, then the peak memory
//   viewer FILE  a minimal viewer in plain Qt: the same window size, FILE read by QImageReader
//                and scaled whole into a QLabel of the picture's box (257 x 306)
// Every mode ends with the process's peak resident memory.
#include "Additions.h"
#include "Palette.h"
#include "Resources.h"
#include "TApplication.h"
#include "Unit1.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs `then` from the event loop just after the watched window's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool seen_ = false;
};

void SayPainted()
{
    std::puts("painted");
    std::fflush(stdout);
}

void Say(const char* key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// The process's own high-water mark of resident memory (the rusage figure of a spawned child
// would start from its parent's, which the child shared until it started this program).
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Shows a plain Qt window, ends the event loop once it is painted and reports the peak memory.
int ShowUntilPainted(QApplication& application, QWidget& window)
{
    FirstPaint painted([&] {
        SayPainted();
        application.quit();
    });
    window.installEventFilter(&painted);
    window.show();
    const int code = application.exec();
    Say("peak_kb", static_cast<double>(PeakKilobytes()));
    return code;
}

// The form's 16 colour cells, the foreground one (12, as the description sets it) marked.
class GridWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int w = width() / 4, h = height() / 4;
        for (int i = 0; i < 16; ++i) {
            const TPaletteEntry& e = DEFAULT_PALETTE[i < 8 ? i : i + 4];
            const QRect cell(i % 4 * w, i / 4 * h, w, h);
            painter.fillRect(cell, QColor(e.peRed, e.peGreen, e.peBlue));
            if (i == 12) {
                painter.setPen(Qt::white);
                painter.drawText(cell, Qt::AlignCenter, "FG");
            }
        }
    }
};

int HandWrittenWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt's own texts in Traditional Chinese, as the program has them.
    QTranslator qtTexts;
    if (qtTexts.load("qtbase_zh_TW", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("測試"));
    window.resize(643, 328);
    QFont font = window.font();
    font.setFamilies({"MS Sans Serif", "Sans Serif", "Noto Sans CJK TC"});
    font.setPixelSize(11);
    window.setFont(font);

    const auto bmp = FindResource("portrait.bmp");
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(
        QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()), "BMP")));
    picture->setGeometry(8, 8, 257, 306);
    picture->setScaledContents(true);
    auto* grid = new GridWidget(&window);
    grid->setGeometry(496, 8, 136, 112);
    auto* list = new QPlainTextEdit(&window);
    list->setGeometry(272, 8, 217, 305);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const struct {
        const char* caption;
        int top;
    } buttons[] = {{"用scanline讀顏色 24bit", 192},
                   {"用tcolor寫顏色 24bit", 128},
                   {"用tcolor寫顏色 8bit", 160},
                   {"用scanline讀顏色 8bit", 224},
                   {"顯示256色盤的rgb值", 256}};
    for (const auto& b : buttons)
        (new QPushButton(QString::fromUtf8(b.caption), &window))->setGeometry(496, b.top, 137, 25);

    return ShowUntilPainted(application, window);
}

int BareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(643, 328);  // the form's client area
    return ShowUntilPainted(application, window);
}

// Waits `ms` milliseconds with the event loop running, as between a user's clicks.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Microseconds the change of a copy of the form's picture to 8 bits takes.
double TimedConversion()
{
    TBitmap copy = *Form1->Image1->Picture()->Bitmap();
    const auto start = std::chrono::steady_clock::now();
    copy.SetPixelFormat(pf8bit);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

constexpr int kPauseMs = 50;

int ProgramWindow(bool conversions)
{
    TMessageRecorder messages;
    Application->Initialize();
    Application->CreateForm(Form1);
    if (Form1)
        AttachAdditions(*Form1);
    FirstPaint painted([conversions] {
        SayPainted();
        Say("painted_peak_kb", static_cast<double>(PeakKilobytes()));
        if (conversions) {
            Idle(kPauseMs);
            Say("first_us", TimedConversion());
            std::vector<double> paused, backToBack;
            for (int i = 0; i < 11; ++i) {
                Idle(kPauseMs);
                paused.push_back(TimedConversion());
            }
            for (int i = 0; i < 51; ++i)
                backToBack.push_back(TimedConversion());
            Say("later_paused_us", Median(paused));
            Say("later_us", Median(backToBack));
        } else {
            for (TButton* button : {Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button1, Form1->Button5}) {
                button->Click();
                QApplication::processEvents();
            }
            Say("clicked_peak_kb", static_cast<double>(PeakKilobytes()));
            const double before = ProcessCpuSeconds();
            Idle(1000);
            Say("idle_cpu_ms", (ProcessCpuSeconds() - before) * 1e3);
        }
        Form1->Handle()->close();  // the last window closed ends the loop
    });
    Form1->Handle()->installEventFilter(&painted);
    Application->Run();
    Say("peak_kb", static_cast<double>(PeakKilobytes()));
    return Application->ExitCode();
}

// The picture's box in the window, as the form places it.
const QRect kPictureBox(8, 8, 257, 306);

int MinimalViewer(int argc, char** argv, const QString& file)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(643, 328);
    auto* label = new QLabel(&window);
    label->setGeometry(kPictureBox);
    label->setAlignment(Qt::AlignCenter);
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull())
        return 1;
    label->setPixmap(
        QPixmap::fromImage(image.scaled(kPictureBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return ShowUntilPainted(application, window);
}

// Runs `then` from the event loop just after each paint of the watched widget.
class EveryPaint : public QObject {
public:
    explicit EveryPaint(std::function<void()> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, then_);
        return false;
    }

private:
    std::function<void()> then_;
};

// The program opening `file` at start; the paint that counts is the picture's own, once the
// image names the file (its accessible name), not the portrait's before it.
int ProgramOpening(const std::string& file)
{
    TMessageRecorder messages;  // an error is recorded, and the timeout below ends the run
    Application->Initialize();
    Application->CreateForm(Form1);
    if (!Form1)
        return 1;
    AttachAdditions(*Form1, file);
    QWidget* image = Form1->Image1->Handle();
    const QString name = QString::fromStdString(file).section('/', -1);
    bool shown = false;
    EveryPaint paints([&] {
        if (shown || !image->accessibleName().startsWith(name))
            return;
        shown = true;
        SayPainted();
        Say("painted_peak_kb", static_cast<double>(PeakKilobytes()));
        Form1->Handle()->close();
    });
    image->installEventFilter(&paints);
    QTimer::singleShot(60000, [] { Form1->Handle()->close(); });
    Application->Run();
    Say("peak_kb", static_cast<double>(PeakKilobytes()));
    return shown ? Application->ExitCode() : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string mode = argc >= 2 ? argv[1] : "";
    int qtArgc = 1;
    if (argc == 3 && mode == "open")
        return ProgramOpening(argv[2]);
    if (argc == 3 && mode == "viewer")
        return MinimalViewer(qtArgc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "bare")
        return BareWindow(qtArgc, argv);
    if (mode == "qt")
        return HandWrittenWindow(qtArgc, argv);
    if (mode == "form" || mode == "first")
        return ProgramWindow(mode == "first");
    std::fprintf(stderr, "usage: %s bare|qt|form|first | open FILE | viewer FILE\n", argv[0]);
    return 2;
}
