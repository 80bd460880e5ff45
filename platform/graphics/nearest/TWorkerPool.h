// TWorkerPool: a few threads that share a job's parts with the thread that asks for it, and
// sleep (use no processor time) between jobs.
//
// The caller works on the parts from the moment it posts the job; a worker joins when it has
// woken, so a worker that wakes late costs nothing but its share of the gain. Run returns only
// when every part is done, so to its caller it is one synchronous call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
    // `workers` threads besides the caller's; with 0, every part runs on the calling thread.
    // Each worker first calls `start` (when given), then waits for jobs.
    explicit TWorkerPool(int workers, void (*start)() = nullptr);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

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
    template <class F>
    void Run(int parts, const F& part)
    {
        Run(parts, [](const void* f, int i) noexcept { (*static_cast<const F*>(f))(i); }, &part);
    }

private:
    void Work(void (*start)());
    void TakeParts();

    std::vector<std::thread> threads_;
    std::mutex jobs_;  // one job at a time

    std::mutex mutex_;  // guards everything below but next_
    std::condition_variable posted_;
    std::uint64_t job_ = 0;  // counts the jobs posted
    bool open_ = false;      // the current job still takes workers
    bool stopping_ = false;
    int parts_ = 0;
    Part part_ = nullptr;
    const void* context_ = nullptr;
    std::atomic<int> next_{0};    // the next part not yet taken
    std::atomic<int> inside_{0};  // workers taking parts of the current job (joined under mutex_)
};
