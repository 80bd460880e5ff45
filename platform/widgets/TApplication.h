// TApplication: the program's one application object, reached through Application.
//
// Who owns what, so that the program may end at any moment: the application object is made
// before main and never destroyed; it owns the forms and Qt, and destroys them only when its
// message loop has returned (Run) or when a program without a loop asks (Finalize). The window
// system may end the process from inside its event dispatch (Qt's X11 platform calls exit(1)
// when its connection to the display breaks): then no destructor of ours runs in the middle of
// Qt's work, and the system takes back the windows and Qt as they are.
#pragma once

#include "TObject.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm;
class TWindowSystem;

class TApplication : public TComponent {
public:
    // Brings up the window system with no arguments but the program's name.
    void Initialize();
    // Brings up the window system with the command line: Qt takes its standard options
    // (-platform, -display, ...); any other argument is reported on standard error with a hint
    // to --help, and the application is terminated with exit code 2.
    void Initialize(int argc, char** argv);

    // Creates a form of class T owned by the application, sets `reference` to it, and makes the
    // first form created the main window. When the main window is larger than its screen at the
    // screen's scale, the window system starts again at the largest scale at which it fits (see
    // TWindowSystem::ScaleFactorToFit) and the form is made again there. When the form cannot be
    // built (an error in its description), the error is shown, nothing else is, `reference`
    // stays as it was and the application is terminated with exit code 1.
    template <class T> void CreateForm(T*& reference)
    {
        if (terminated_)
            return;
        try {
            auto form = std::make_unique<T>(this);
            if (forms_.empty())
                if (const std::optional<double> scaleFactor = ScaleFactorToFit(*form)) {
                    form.reset();  // made with the Qt that goes
                    StartAgain(*scaleFactor);
                    form = std::make_unique<T>(this);
                }
            reference = form.get();
            AddForm(std::move(form));
        } catch (const std::exception& error) {
            ShowException(error);
            Terminate(1);
        }
    }

    // Shows the main window and runs the message loop until it closes, then finishes the
    // application; when it has been terminated already, only finishes it.
    void Run();

    // Marks a start that cannot go on: Run then shows nothing and the program ends with
    // `exitCode`. (Qt is not told, so modal loops, a message box's, still work meanwhile.)
    void Terminate(int exitCode);
    bool Terminated() const { return terminated_; }
    int ExitCode() const { return exitCode_; }

    // Destroys the forms, then the window system. Run does it once its loop has returned; a
    // program that never calls Run (a test's main) calls this itself. Never call it from an
    // event handler: the forms would be destroyed under the events they are handling.
    void Finalize();

    // The executable's file name, which Qt takes as the application's name: the caption of
    // message boxes.
    const std::string& Title() const { return title_; }

    // Runs an event handler. A std::exception escaping it (a platform Exception above all)
    // ends that handler only: its message is shown in a message box and the program runs on.
    void Dispatch(const std::function<void()>& handler);

    // Shows an error's message in a message box, and on standard error when no window is up.
    void ShowException(const std::exception& error);

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

private:
    TApplication();
    ~TApplication() override = default;  // never runs: see the top of this file
    friend TApplication* MakeTheApplication();

    void AddForm(std::unique_ptr<TForm> form);
    std::optional<double> ScaleFactorToFit(const TForm& mainForm) const;
    void StartAgain(double scaleFactor);
    // The application-wide settings made on Qt: its desktop file, icon, font and texts.
    void SetUpQt();

    std::unique_ptr<TWindowSystem> qt_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::string title_;
    bool terminated_ = false;
    int exitCode_ = 0;
};

extern TApplication* const Application;
