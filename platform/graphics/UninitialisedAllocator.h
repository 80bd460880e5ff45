// TUninitialisedAllocator: std::allocator, except that a vector's new elements are left
// uninitialised instead of value-initialised (zeroed, for bytes). For storage that is written
// in full right after it is had, where zeroing it first would only cost time.
#pragma once

#include <memory>
#include <new>
#include <utility>

template <class T>
class TUninitialisedAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = TUninitialisedAllocator<U>;
    };

    TUninitialisedAllocator() = default;
    template <class U>
    TUninitialisedAllocator(const TUninitialisedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
