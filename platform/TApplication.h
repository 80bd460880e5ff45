// TApplication: the program's one application object, reached through Application.
#pragma once

#include "TObject.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Brings up the window system. Qt is given only the program's name: no command line is read.
    void Initialize();

    // Creates a form of class T owned by the application, sets `reference` to it, and makes the
    // first form created the main window. An error in its description propagates: nothing is
    // shown and `reference` stays as it was.
    template <class T>
    void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>(this);
        reference = form.get();
        AddForm(std::move(form));
    }

    // Shows the main window and runs the message loop until it closes, then destroys the forms.
    void Run();

    // The caption of message boxes; the executable's file name unless set.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Runs an event handler. A std::exception escaping it (a platform Exception above all)
    // ends that handler only: its message is shown in a message box and the program runs on.
    void Dispatch(const std::function<void()>& handler);

    // Shows an error's message in a message box, and on standard error when no window is up.
    void ShowException(const std::exception& error);

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

private:
    void AddForm(std::unique_ptr<TForm> form);
    void Shutdown();

    struct QtState;
    std::unique_ptr<QtState> qt_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::string title_;
};

extern TApplication* const Application;
