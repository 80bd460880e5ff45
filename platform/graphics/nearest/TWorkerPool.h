// TWorkerPool: a few threads that share a job's parts with the thread that asks for it, and
// sleep (use no processor time) between jobs.
//
// The caller works on the parts from the moment it posts the job; a worker joins when it has
// woken, so a worker that wakes late costs nothing but its share of the gain. Run returns only
// when every part is done, so to its caller it is one synchronous call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
    // `workers` threads besides the caller's; with 0, every part runs on the calling thread.
    // Each worker first calls `start` (when given), then waits for jobs: after each job it
    // watches for the next one for `spin` before it goes to sleep, since a job that follows
    // soon then finds it awake.
    explicit TWorkerPool(int workers, void (*start)() = nullptr, std::chrono::microseconds spin = kSpin);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Long enough for the jobs of one change that come one right after another (the tables of
    // a palette, then its match), short enough that an idle program costs nothing to speak of.
    static constexpr std::chrono::microseconds kSpin{50};

    // One worker for each processor this process may run on (a `taskset` or a container's
    // limit counts) besides the caller's, at most `most`.
    static int WorkersFor(int most);

    int Workers() const { return static_cast<int>(threads_.size()); }

    // Calls part(context, i) once for each i from 0 to parts - 1, on this thread and the
    // workers, and returns when every call has returned. `part` must not throw. Jobs asked for
    // by several threads at once run one after the other.
    using Part = void (*)(const void* context, int index) noexcept;
    void Run(int parts, Part part, const void* context);

    // The same with any callable taking the part's index.
    template <class F> void Run(int parts, const F& part)
    {
        Run(
            parts, [](const void* f, int i) noexcept { (*static_cast<const F*>(f))(i); }, &part);
    }

    // Whether a job was asked for or ended within `window` before now, and now counts as
    // asking: so a caller can tell a run of jobs (the workers awake) from one after a pause.
    bool AskedWithin(std::chrono::microseconds window);

    // How many times a worker has gone to sleep, over all workers; for the tests.
    std::uint64_t Sleeps() const { return sleeps_.load(std::memory_order_relaxed); }

private:
    void Work(void (*start)());
    void WaitForChange(std::uint32_t seen);
    void TakeParts();

    std::vector<std::thread> threads_;
    std::chrono::microseconds spin_;
    std::mutex jobs_;  // one job at a time

    // The groups below are kept a cache line apart: the count of parts taken is written all
    // through a job by every thread, and on the line of the job's description (read for every
    // part) and the count of workers inside it made a job at 16 times the stored picture's area
    // take 1.2-1.3 times as long. Padding rather than alignas, which a pool on the stack does
    // not always get (AddressSanitizer's stack frames are not aligned to a cache line).
    static constexpr std::size_t kLine = 64;

    // The job's number times two, plus one while it still takes workers. Workers sleep on it
    // (a futex), each woken by the one call that posts a job, none of them waiting for a lock.
    std::atomic<std::uint32_t> state_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> sleeping_{0};  // workers asleep or about to be
    std::atomic<std::uint64_t> sleeps_{0};
    char apart1_[kLine];
    // The job, written before state_ opens it.
    int parts_ = 0;
    Part part_ = nullptr;
    const void* context_ = nullptr;
    char apart2_[kLine];
    std::atomic<int> next_{0};  // the first part not yet taken
    char apart3_[kLine];
    std::atomic<int> inside_{0};  // workers joining or taking parts
    char apart4_[kLine];
    std::atomic<std::int64_t> lastAsked_{0};  // steady clock, ns: the last ask or job's end
};
