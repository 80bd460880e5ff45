// The modal message box.
#pragma once

#include <string>

// Shows `text` on one line in a modal box captioned with the application's title, with one
// "OK" button and no icon, centred on the screen; returns when it is closed. The main window
// takes no input meanwhile. Ctrl+C copies the text (or the part selected with the mouse).
void ShowMessage(const std::string& text);
