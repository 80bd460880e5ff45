#include "PixelStorageAllocator.h"

#include <mutex>
#include <span>
#include <utility>

namespace {

// Blocks from here up are the ones the C library maps afresh and unmaps when given back, at
// first (its threshold rises with the blocks it sees freed): kept instead, the block a change of
// format gives back costs no unmapping, and the next copy of a picture its size no page faults.
constexpr std::size_t kKeptFrom = std::size_t{128} << 10;
// Blocks from here up (pictures of about 1.4 million pixels and more at 24 bits) are large:
// their unmapping and fresh pages cost milliseconds.
constexpr std::size_t kLarge = std::size_t{4} << 20;

struct TKept {
    void* block = nullptr;
    std::size_t bytes = 0;
};
std::mutex keptMutex;
// The last two large blocks given back, the newer first: a change of format gives back a block
// of one size as the next copy asks for one of the other, so one kept block would always be the
// wrong one. And the last smaller one, apart, so that a small picture's change of format never
// pushes a large block out and pays for unmapping it (5 ms for 60 MB).
TKept large[2];
TKept small;

}  // namespace

void* AllocatePixelBytes(std::size_t bytes)
{
    if (bytes < kKeptFrom)
        return ::operator new(bytes);
    {
        std::lock_guard lock(keptMutex);
        for (TKept& k : bytes >= kLarge ? std::span<TKept>(large) : std::span<TKept>(&small, 1))
            if (k.block && k.bytes == bytes)
                return std::exchange(k.block, nullptr);
    }
    // No huge pages are asked for: on a machine whose free memory is in pieces the system then
    // gathers and clears 2 MB pages while the program waits (a 60 MB copy took 130-145 ms instead
    // of 3-4 ms), and the blocks kept already spare a picture's repeated changes their faults.
    return ::operator new(bytes);
}

void FreePixelBytes(void* block, std::size_t bytes) noexcept
{
    if (bytes >= kLarge) {
        // The block given back goes first; the older kept one is pushed out, or an empty slot.
        std::lock_guard lock(keptMutex);
        if (!large[0].block)
            std::swap(large[0], large[1]);
        const TKept out = std::exchange(large[1], std::exchange(large[0], TKept{block, bytes}));
        block = out.block;
    } else if (bytes >= kKeptFrom) {
        std::lock_guard lock(keptMutex);
        block = std::exchange(small, TKept{block, bytes}).block;
    }
    if (block)
        ::operator delete(block);
}
