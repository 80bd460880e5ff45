// How a control runs its event handlers, for the window layer only: through the dispatcher the
// application sets (TApplication::Dispatch, which shows the message of an error that escapes the
// handler), or as a plain call while none is set.
#pragma once

#include <functional>

void DispatchEvent(const std::function<void()>& handler);

// Sets the dispatcher DispatchEvent hands each handler to; an empty one leaves the plain call.
void SetEventDispatcher(std::function<void(const std::function<void()>& handler)> dispatcher);
