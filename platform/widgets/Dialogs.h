// The modal message box.
#pragma once

#include <functional>
#include <string>

// Shows `text` on one line in a modal box captioned with the application's title, with one
// "OK" button and no icon, centred on the screen; returns when it is closed. The main window
// takes no input meanwhile. Ctrl+C copies the text (or the part selected with the mouse). While
// it waits the pointer is the plain one: a busy cursor set over the application is lifted, and
// comes back when the box closes.
void ShowMessage(const std::string& text);

// Wraps each wait of the box for the user to close it, for what times the program's work from
// outside (a click's cost leaves that wait out): `hook` is called with the wait, which it calls
// once. An empty hook takes it off.
void SetMessageWaitHook(std::function<void(const std::function<void()>& wait)> hook);
