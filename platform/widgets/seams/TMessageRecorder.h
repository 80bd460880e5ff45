// A test seam: message boxes recorded instead of opened. Only the message box and the tests
// (and the benchmark, which clicks the probes) include it.
#pragma once

#include <string>
#include <vector>

// While one lives, ShowMessage records its text here instead of opening the box.
class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }
    void Clear() { messages_.clear(); }

    // The recorder that lives now, the latest made, or null. For the message box.
    static TMessageRecorder* Active();
    void Record(const std::string& text) { messages_.push_back(text); }

private:
    std::vector<std::string> messages_;
    TMessageRecorder* previous_;
};
