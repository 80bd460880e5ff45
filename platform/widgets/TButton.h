// TButton: a push button with a caption; a click raises OnClick.
#pragma once

#include "ClickCost.h"
#include "TControl.h"

#include <optional>
#include <string>

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Presses the button as a click, a Space or an Enter does: runs OnClick through the
    // application's Dispatch and measures what it cost, which the tooltip then gives below the
    // hint.
    void Click();

    // What the last run of OnClick cost; nothing before the first.
    const std::optional<TClickCost>& LastCost() const { return lastCost_; }

    TNotifyEvent OnClick;

    void ReadProperty(const DescProperty& property, TReader& reader) override;

protected:
    std::string ToolTipText() const override;

private:
    std::optional<TClickCost> lastCost_;
};
