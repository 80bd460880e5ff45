// pixel-paths: bring up the application object, create the main window from its stored
// description, run until it closes.
#include "platform/TApplication.h"
#include "ui/Unit1.h"

#include <exception>

int main()
{
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const std::exception& error) {
        Application->ShowException(error);
        return 1;
    }
    return 0;
}
