#include "PixelStorageAllocator.h"

#include <cstdint>
#include <mutex>

namespace {

// Blocks from here up (pictures of about 1.4 million pixels and more at 24 bits) are kept when
// given back: the C library maps each afresh and unmaps it when given back, and its thousands of
// page faults cost milliseconds. Smaller blocks the C library serves from its heap once it has
// seen one of their size given back, with no faults. Were they kept too, a small picture's
// change of format would push a large kept block out and pay for unmapping it (5 ms for 60 MB).
constexpr std::size_t kKeptFrom = std::size_t{4} << 20;

// The last two blocks of kKeptFrom or more given back, the newer first: a change of format
// gives back a block of one size as the next copy asks for one of the other, so one kept
// block would always be the wrong one.
struct TKept {
    void* block = nullptr;
    std::size_t bytes = 0;
};
std::mutex keptMutex;
TKept kept[2];

}  // namespace

void* AllocatePixelBytes(std::size_t bytes)
{
    if (bytes < kKeptFrom)
        return ::operator new(bytes);
    {
        std::lock_guard lock(keptMutex);
        for (TKept& k : kept)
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
    if (bytes >= kKeptFrom) {
        // The block given back goes first; the older kept one is pushed out, or an empty slot.
        std::lock_guard lock(keptMutex);
        if (!kept[0].block)
            std::swap(kept[0], kept[1]);
        const TKept out = kept[1];
        kept[1] = kept[0];
        kept[0] = {block, bytes};
        block = out.block;
        bytes = out.bytes;
    }
    if (block)
        ::operator delete(block);
}
