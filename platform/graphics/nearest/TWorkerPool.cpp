#include "TWorkerPool.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// Sleeps while `word` holds `expected` (returns at once when it does not, or on any wake-up).
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

}  // namespace

TWorkerPool::TWorkerPool(int workers, void (*start)(), std::chrono::microseconds spin) : spin_(spin)
{
    threads_.reserve(workers);
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this, start] { Work(start); });
}

TWorkerPool::~TWorkerPool()
{
    stopping_.store(true);
    state_.fetch_add(2);  // a change every waiting worker sees
    FutexWakeAll(state_);
    for (std::thread& thread : threads_)
        thread.join();
}

bool TWorkerPool::AskedWithin(std::chrono::microseconds window)
{
    const std::int64_t now = Now();
    const std::int64_t before = lastAsked_.exchange(now, std::memory_order_relaxed);
    return before != 0 && now - before <= std::chrono::duration_cast<std::chrono::nanoseconds>(window).count();
}

int TWorkerPool::WorkersFor(int most) { return std::clamp(UsableProcessors() - 1, 0, most); }

void TWorkerPool::Run(int parts, Part part, const void* context)
{
    if (threads_.empty() || parts <= 1) {
        for (int i = 0; i < parts; ++i)
            part(context, i);
        return;
    }
    std::lock_guard job(jobs_);
    parts_ = parts;
    part_ = part;
    context_ = context;
    next_.store(0, std::memory_order_relaxed);
    const std::uint32_t open = ((state_.load(std::memory_order_relaxed) & ~1u) + 2) | 1u;  // the next job, open
    state_.store(open);  // publishes the job; sequentially consistent with the read of sleeping_
    // One system call wakes every sleeping worker, and none then waits for a lock; a worker
    // still spinning sees the job without one.
    if (sleeping_.load() > 0)
        FutexWakeAll(state_);
    TakeParts();
    // Every part is taken: no worker may join any more, and those inside finish theirs, each at
    // most one part. Waiting for that by sleeping would cost a wake-up of this thread, which
    // takes longer than a part; so this thread spins, giving way after a while in case a
    // worker has been descheduled.
    state_.store(open & ~1u);
    for (int spins = 0; inside_.load() != 0; ++spins) {
        if (spins < 4096)
            Relax();
        else
            std::this_thread::yield();
    }
    lastAsked_.store(Now(), std::memory_order_relaxed);
}

void TWorkerPool::TakeParts()
{
    // Parts are taken in runs of what is left over twice the threads (an eighth with four,
    // at least one part): few takes of the shared count, which every take moves between the
    // processors' caches; large runs while much is left, single parts at the end, so that no
    // thread is left with a long run when the others are done; and a worker that joins late
    // still finds runs to take. (One part a take cost up to a fifth more at 16 times the
    // stored picture's area, whose ~1,200 parts of one row take about a microsecond each.)
    const int parts = parts_;
    const Part part = part_;
    const void* const context = context_;
    const int share = 2 * (Workers() + 1);
    int first = next_.load(std::memory_order_relaxed);
    while (first < parts) {
        const int end = first + std::max(1, (parts - first) / share);
        if (!next_.compare_exchange_weak(first, end, std::memory_order_relaxed))
            continue;  // `first` is now the count another thread left
        for (int i = first; i < end; ++i)
            part(context, i);
        first = next_.load(std::memory_order_relaxed);
    }
}

void TWorkerPool::WaitForChange(std::uint32_t seen)
{
    const auto until = std::chrono::steady_clock::now() + spin_;
    // stopping_ is set before the change that announces it: a worker that read `seen` after
    // that change sees it set.
    for (int spins = 0; state_.load(std::memory_order_acquire) == seen && !stopping_.load(); ++spins) {
        if ((spins & 63) != 0 || std::chrono::steady_clock::now() < until) {
            Relax();
            continue;
        }
        // Counted before the futex reads state_ again: a job posted after the count is seen
        // by Run, which wakes; one posted before it changes state_, so the futex does not sleep.
        sleeping_.fetch_add(1);
        sleeps_.fetch_add(1, std::memory_order_relaxed);
        FutexWait(state_, seen);
        sleeping_.fetch_sub(1);
    }
}

void TWorkerPool::Work(void (*start)())
{
    if (start)
        start();
    std::uint32_t seen = state_.load();
    for (;;) {
        WaitForChange(seen);
        if (stopping_.load())
            return;
        seen = state_.load();
        if ((seen & 1) == 0)
            continue;  // woke after the caller had taken the last part
        // Joins only if the job is still open once counted inside: the caller closes it before
        // it waits for no worker inside, so one of the two sees the other.
        inside_.fetch_add(1);
        if (state_.load() == seen)
            TakeParts();
        inside_.fetch_sub(1, std::memory_order_release);
    }
}
