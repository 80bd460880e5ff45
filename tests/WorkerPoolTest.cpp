// The worker pool: every part once, all of them done when Run returns, with any number of
// workers, job after job and from several threads at once.
#include "TWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs a job of `parts` parts and checks that each ran exactly once before Run returned.
void ExpectEachPartOnce(TWorkerPool& pool, int parts)
{
    std::vector<std::atomic<int>> runs(parts);
    pool.Run(parts, [&](int i) {
        // Some work, so that workers that wake in time take parts too.
        volatile int spin = 0;
        for (int k = 0; k < 200; ++k)
            spin = spin + k;
        runs[i].fetch_add(1, std::memory_order_relaxed);
    });
    for (int i = 0; i < parts; ++i)
        ASSERT_EQ(runs[i].load(), 1) << "part " << i << " of " << parts << ", " << pool.Workers() << " workers";
}

TEST(WorkerPool, RunsEveryPartOnceBeforeRunReturns)
{
    for (int workers : {0, 1, 2, 7}) {
        TWorkerPool pool(workers);
        EXPECT_EQ(pool.Workers(), workers);
        for (int parts : {0, 1, 2, 3, 64, 1000})
            ExpectEachPartOnce(pool, parts);
    }
}

TEST(WorkerPool, KeepsEveryJobWholeJobAfterJob)
{
    TWorkerPool pool(3);
    for (int job = 0; job < 2000; ++job)
        ExpectEachPartOnce(pool, 1 + job % 17);
}

TEST(WorkerPool, RunsJobsAskedForByTwoThreadsAtOnceEachWhole)
{
    TWorkerPool pool(3);
    auto jobs = [&] {
        for (int job = 0; job < 300; ++job)
            ExpectEachPartOnce(pool, 1 + job % 40);
    };
    std::jthread other(jobs);
    jobs();
}

std::atomic<int> started = 0;

TEST(WorkerPool, EachWorkerRunsItsStartOnce)
{
    started = 0;
    { TWorkerPool pool(4, [] { ++started; }); }
    EXPECT_EQ(started, 4);
}

TEST(WorkerPool, TakesNoMoreWorkersThanAskedOrProcessorsLeft)
{
    for (int most : {0, 1, 3, 64}) {
        const int workers = TWorkerPool::WorkersFor(most);
        EXPECT_GE(workers, 0);
        EXPECT_LE(workers, most);
        EXPECT_LT(workers, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    }
}

}  // namespace
