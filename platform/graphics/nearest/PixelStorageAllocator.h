// TPixelStorageAllocator: std::allocator for pixel storage, with two differences.
// - A vector's new elements are left uninitialised instead of zeroed: every way to new pixels
//   writes all of their bytes right after, and zeroing them first would only cost time.
// - The last two blocks of 4 MB or more given back are kept for the next requests of the
//   same sizes, since a change of format gives back one of one size as it asks for one of the
//   other, and a copy of the picture asks for the first again: fresh memory would have to be
//   faulted in and cleared by the system each time. The last smaller one of 128 KB or more is
//   kept apart, so that a small picture's blocks never push out a large picture's.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// The blocks behind TPixelStorageAllocator, in bytes. Safe from any thread.
void* AllocatePixelBytes(std::size_t bytes);
void FreePixelBytes(void* block, std::size_t bytes) noexcept;

template <class T> class TPixelStorageAllocator : public std::allocator<T> {
public:
    template <class U> struct rebind {
        using other = TPixelStorageAllocator<U>;
    };

    TPixelStorageAllocator() = default;
    template <class U> TPixelStorageAllocator(const TPixelStorageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelBytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelBytes(p, n * sizeof(T)); }

    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
