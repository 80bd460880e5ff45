// TButton: a push button with a caption; a click raises OnClick.
#pragma once

#include "TControl.h"

#include <functional>
#include <string>

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Presses the button as a click, a Space or an Enter does: runs OnClick through the
    // application's Dispatch (DispatchEvent), inside AroundClick when one is set.
    void Click();

    TNotifyEvent OnClick;

    // Wraps each run of OnClick, for what watches the clicks from outside (what a click cost):
    // called with the button and the run, which it calls once.
    std::function<void(TButton& button, const std::function<void()>& run)> AroundClick;

    void ReadProperty(const DescProperty& property, TReader& reader) override;
};
