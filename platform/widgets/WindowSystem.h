// TWindowSystem: Qt's application object, brought up and watched so that each way the window
// system can fail the program ends it with one line on standard error and exit status 1, never a
// crash or a core: no display to open at the start, and the display lost while the program runs.
#pragma once

#include "WindowPlacement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QTranslator;
class QWidget;

class TWindowSystem {
public:
    // Opens the display the environment and Qt's options among `argv` name (see
    // TDisplayRequest); Qt takes out the options it knows. When no platform opens, it writes
    // CannotOpenDisplayMessage's line and ends the process with status 1 at once: nothing else
    // has been made yet; so it does, with a line of its own, on a screen of fewer than 16 bits
    // of colour, on which Qt cannot paint. On a screen whose device pixel ratio is below 1, where Qt draws a
    // window's controls out of place, Qt starts again with its scale raised to 1, saying so once.
    // Lines beginning with `title` are the program's own. SIGPIPE is ignored from here on, so
    // that a last line to a standard error nobody reads still ends with status 1.
    TWindowSystem(std::string programPath, int argc, char** argv, const std::string& title);
    // Qt goes; Qt's messages go where they went before.
    ~TWindowSystem();
    TWindowSystem(const TWindowSystem&) = delete;
    TWindowSystem& operator=(const TWindowSystem&) = delete;

    // For a window of outer size `window` in its own units, designed to open at `designed`: when
    // it is larger than its screen's available area at the screen's scale, says so in one line
    // and returns the scale factor for StartAgain that gives the scale ScaleToFit chooses (1 when
    // none fits, which the line says too), or nothing when that is the scale already; nothing,
    // and no line, when the window fits.
    std::optional<double> ScaleFactorToFit(TWindowPlace designed, TSize window) const;
    // Qt goes and starts again with `scaleFactor` as its scale factor (QT_SCALE_FACTOR), on the
    // same display. Whatever was made with Qt must be gone before and be made again after, its
    // application-wide settings too (see TranslateQtTexts).
    void StartAgain(double scaleFactor);

    QApplication& Application() { return *application_; }
    // The command line's arguments that Qt did not take as its own.
    std::vector<std::string> ArgumentsLeft() const;

    // Loads Qt's own texts (the text boxes' context menus, say) in `language` ("zh_TW"), for as
    // long as Qt lives; without Qt's translations installed they stay in English.
    void TranslateQtTexts(const std::string& language);

    // Says once on standard error which Debian package to install when no installed font has
    // the Han characters of `window`'s texts (its caption and its buttons'), which would show as
    // boxes; the program runs on either way.
    static void NameMissingFonts(const QWidget& window);

private:
    void Start();

    std::string programPath_;
    std::vector<std::string> arguments_;  // as given, for a second start
    // The program's path, then the arguments: Qt keeps references to both for the life of its
    // application object, and takes out the options it knows.
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QTranslator> qtTexts_;  // declared after Qt, so it goes first
};
