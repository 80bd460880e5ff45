// TPixelStorageAllocator: std::allocator for pixel storage, with two differences. A vector's new
// elements are left uninitialised instead of zeroed: every way to new pixels writes all of
// their bytes right after, and zeroing them first would only cost time. And a large block asks
// for huge pages (where the system gives them on request): a picture of tens of megabytes
// then takes its fresh memory in a few dozen page faults instead of thousands.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

template <class T>
class TPixelStorageAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = TPixelStorageAllocator<U>;
    };

    TPixelStorageAllocator() = default;
    template <class U>
    TPixelStorageAllocator(const TPixelStorageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        T* p = std::allocator<T>::allocate(n);
        constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
        if (n * sizeof(T) >= 2 * kHugePage) {
            const auto start = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
            const std::uintptr_t end = (start + n * sizeof(T)) & ~(kHugePage - 1);
            if (end > first)
                madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
        }
        return p;
    }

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
