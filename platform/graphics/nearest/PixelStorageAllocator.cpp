#include "PixelStorageAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The large-block path (huge pages) serves pictures of about 1.4 million pixels and more at 24 bits (the
// stored picture has some 80 thousand): the pictures of many times its area that the benchmarks
// time, and a user's own large picture. A smaller block holds at most one whole huge page, too
// little for the advice to matter, and its fresh memory is faulted in quickly.
constexpr std::size_t kLarge = 2 * kHugePage;
// Blocks from here up are the ones the C library maps afresh and unmaps when given back, at
// first (its threshold rises with the blocks it sees freed): kept instead, the block a change of
// format gives back costs no unmapping, and the next copy of a picture its size no page faults.
constexpr std::size_t kKeptFrom = std::size_t{128} << 10;

// The last two blocks of kKeptFrom or more given back, the newer first: a change of format
// gives back a block of one size as the next copy asks for one of the other, so one kept
// block would always be the wrong one.
struct TKept {
    void* block = nullptr;
    std::size_t bytes = 0;
};
std::mutex keptMutex;
TKept kept[2];

// Asks for huge pages over the whole huge pages inside the block; only advice.
void AdviseHugePages(void* block, std::size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        madvise(static_cast<char*>(block) + (first - start), end - first, MADV_HUGEPAGE);
}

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
    void* block = ::operator new(bytes);
    if (bytes >= kLarge)
        AdviseHugePages(block, bytes);
    return block;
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
