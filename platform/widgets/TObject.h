// The roots of the class tree and the event type the controls raise.
#pragma once

#include <functional>
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

// Something with a name: the application, a form or a control on it. `owner` is the component
// that destroys it (the application for a form, the form for a control), which holds it as a
// std::unique_ptr; the component itself keeps no pointer back.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* /*owner*/ = nullptr) {}
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

// A click or any other notification; Sender is the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
