#include "TWorkerPool.h"

#include <sched.h>

#include <algorithm>

namespace {

// Processors this process may run on (a `taskset` or a container's limit counts), at least 1.
int UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

TWorkerPool::TWorkerPool(int workers, void (*start)())
{
    threads_.reserve(workers);
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this, start] { Work(start); });
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    posted_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

int TWorkerPool::WorkersFor(int most)
{
    return std::clamp(UsableProcessors() - 1, 0, most);
}

void TWorkerPool::Run(int parts, Part part, const void* context)
{
    if (threads_.empty() || parts <= 1) {
        for (int i = 0; i < parts; ++i)
            part(context, i);
        return;
    }
    std::lock_guard job(jobs_);
    {
        std::lock_guard lock(mutex_);
        parts_ = parts;
        part_ = part;
        context_ = context;
        next_.store(0, std::memory_order_relaxed);
        open_ = true;
        ++job_;
    }
    // Waking every worker at once costs this thread a few microseconds more than waking one
    // that wakes the next, but they then start together instead of one hop after another.
    posted_.notify_all();
    TakeParts();
    // Every part is taken: no worker may join any more, and those inside finish theirs, each at
    // most one part. Waiting for that by sleeping would cost a wake-up of this thread, which
    // takes longer than a part; so this thread spins, giving way after a while in case a
    // worker has been descheduled.
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    for (int spins = 0; inside_.load(std::memory_order_acquire) != 0; ++spins) {
        if (spins < 4096)
            Relax();
        else
            std::this_thread::yield();
    }
}

void TWorkerPool::TakeParts()
{
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < parts_;)
        part_(context_, i);
}

void TWorkerPool::Work(void (*start)())
{
    if (start)
        start();
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return stopping_ || job_ != seen; });
        if (stopping_)
            return;
        seen = job_;
        if (!open_)
            continue;  // woke after the caller had taken the last part
        inside_.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        TakeParts();
        inside_.fetch_sub(1, std::memory_order_release);
        lock.lock();
    }
}
