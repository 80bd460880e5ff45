// pixel-paths: bring up the application object, create the main window from its stored
// description, run until it closes, end with the application's exit code.
#include "platform/TApplication.h"
#include "ui/Unit1.h"

int main()
{
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return Application->ExitCode();
}
