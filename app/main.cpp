// pixel-paths: answer --help and --version; otherwise bring up the application object (Qt takes
// its own options), create the main window from its stored description and attach the program's
// additions to it (which open the FILE given, once the window shows), run until it closes, end
// with the application's exit code.
#include "Additions.h"
#include "CommandLine.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    const std::optional<std::string> picture = TakeFileArgument(argc, argv);
    Application->Initialize(argc, argv);
    Application->CreateForm(Form1);
    if (Form1)
        AttachAdditions(*Form1, picture.value_or(""));
    Application->Run();
    return Application->ExitCode();
}
