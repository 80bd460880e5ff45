// Tells a screen reader what a click did, when nothing else on the screen says it.
#pragma once

#include "TButton.h"

#include <functional>

class TAnnouncer;
class TImage;
class TMemo;

// After each click of `button` that opened no box (a box is read out by itself): lines the click
// added to `memo` (if there is one) are announced with how many the list holds; otherwise the
// picture's colour when one colour fills it (its bottom row aside) and its format. Wraps what the
// button's AroundClick was when it came, and gives that back when it goes; so it is made after
// the other watches of the button and goes before them.
class TClickNews {
public:
    TClickNews(TButton& button, TAnnouncer& announcer, TImage& image, TMemo* memo);
    ~TClickNews();
    TClickNews(const TClickNews&) = delete;
    TClickNews& operator=(const TClickNews&) = delete;

private:
    TButton& button_;
    std::function<void(TButton&, const std::function<void()>&)> inner_;
};
