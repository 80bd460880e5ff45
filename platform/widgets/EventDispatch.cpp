/*
 * Runs handlers through one dispatcher shared by the whole program, or directly while it is empty.
 */
#include "EventDispatch.h"

namespace {

std::function<void(const std::function<void()>&)>& Dispatcher()
{
    // Built on first use, so it can be set even during another file's static initialisation.
    static std::function<void(const std::function<void()>&)> dispatcher;
    return dispatcher;
}

}  // namespace

void DispatchEvent(const std::function<void()>& handler)
{
    if (Dispatcher())
        Dispatcher()(handler);
    else
        handler();
}

void SetEventDispatcher(std::function<void(const std::function<void()>& handler)> dispatcher)
{
    Dispatcher() = std::move(dispatcher);
}
