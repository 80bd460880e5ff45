// The modal message box.
#pragma once

#include <string>
#include <vector>

// Shows `text` on one line in a modal box captioned with the application's title, with one
// "OK" button and no icon, centred on the screen; returns when it is closed. The main window
// takes no input meanwhile. Ctrl+C copies the text (or the part selected with the mouse).
void ShowMessage(const std::string& text);

// For tests: while one lives, ShowMessage records its text here instead of opening the box.
class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }
    void Clear() { messages_.clear(); }

private:
    friend void ShowMessage(const std::string& text);
    std::vector<std::string> messages_;
    TMessageRecorder* previous_;
};
