// The wait cursor while the program works: around reading a picture and around each click.
#pragma once

#include <functional>

class TButton;

// While one lives, the pointer over the program's windows is the wait cursor (a message box
// opened meanwhile lifts it while it waits for the user).
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Each click of `button` runs under a TBusyCursor, around whatever wrapped its clicks before
// (AroundClick), while it lives; what wrapped them before wraps them again when it goes.
class TBusyClicks {
public:
    explicit TBusyClicks(TButton& button);
    ~TBusyClicks();
    TBusyClicks(const TBusyClicks&) = delete;
    TBusyClicks& operator=(const TBusyClicks&) = delete;

private:
    TButton& button_;
    std::function<void(TButton&, const std::function<void()>&)> inner_;
};
