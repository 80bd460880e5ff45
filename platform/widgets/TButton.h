// TButton: a push button with a caption; a click raises OnClick.
#pragma once

#include "TControl.h"

#include <string>

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Presses the button as a click, a Space or an Enter does.
    void Click();

    TNotifyEvent OnClick;

    void ReadProperty(const DescProperty& property, TReader& reader) override;
};
