// TMemo: a multi-line text box the user can edit and the program can append lines to.
#pragma once

#include "TControl.h"
#include "TStrings.h"

#include <memory>
#include <string>

enum class TScrollStyle { ssNone, ssVertical };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    const char* ClassName() const override { return "TMemo"; }

    TStrings* Lines() { return lines_.get(); }

    TScrollStyle ScrollBars() const { return scrollBars_; }
    // ssVertical: a vertical bar always; ssNone: none. Long lines wrap.
    void SetScrollBars(TScrollStyle style);

    // The name of the input method to use while the memo has the focus. The desktop's input
    // method framework (IBus, Fcitx) chooses the input method, so the name is kept, not applied.
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(std::string name) { imeName_ = std::move(name); }

    // On: Tab types a tab character (Shift+Tab still moves the focus back). Off (the default):
    // Tab and Shift+Tab move the focus to the next or previous control, so the keyboard can go
    // round the window. Ctrl+Tab and Ctrl+Shift+Tab move the focus either way.
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool on);

    void ReadProperty(const DescProperty& property, TReader& reader) override;

private:
    std::unique_ptr<TStrings> lines_;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
    std::string imeName_;
    bool wantTabs_ = false;
};
