// startup_probe bare|form: opens a bare Qt window, or the program's own window as app/main.cpp
// does, and writes "painted" on standard output once the window has been painted. The form then
// clicks its five buttons (the message box recorded); the bare window does nothing more. Each
// ends by writing its peak resident memory in kilobytes. pixel_bench starts it and times the
// first line.
#include "seams/TMessageRecorder.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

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

// The process's own high-water mark of resident memory (the rusage figure of a spawned child
// would start from its parent's, which the child shared until it started this program).
void SayPeakMemory()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            std::printf("%ld\n", std::atol(line.c_str() + 6));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 2 && std::strcmp(argv[1], "bare") == 0) {
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        QWidget window;
        window.resize(643, 328);  // the form's client area
        FirstPaint painted([&] {
            SayPainted();
            application.quit();
        });
        window.installEventFilter(&painted);
        window.show();
        const int code = application.exec();
        SayPeakMemory();
        return code;
    }
    if (argc == 2 && std::strcmp(argv[1], "form") == 0) {
        TMessageRecorder messages;
        Application->Initialize();
        Application->CreateForm(Form1);
        FirstPaint painted([] {
            SayPainted();
            for (TButton* button : {Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button1, Form1->Button5}) {
                button->Click();
                QApplication::processEvents();
            }
            Form1->Handle()->close();  // the last window closed ends the loop
        });
        Form1->Handle()->installEventFilter(&painted);
        Application->Run();
        SayPeakMemory();
        return Application->ExitCode();
    }
    std::fprintf(stderr, "usage: %s bare|form\n", argv[0]);
    return 2;
}
