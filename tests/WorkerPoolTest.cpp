// The worker pool: every part once, all of them done when Run returns, with any number of
// workers, job after job and from several threads at once, whether the workers are spinning or
// asleep when a job comes; and idle workers go to sleep.
#include "PixelConversion.h"
#include "TWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// Jobs that come while the workers spin, just as they fall asleep, and long after: no spin
// (every wait a sleep), the program's spin, and one longer than any pause here.
TEST(WorkerPool, KeepsEveryJobWholeWhetherWorkersSpinOrSleep)
{
    using std::chrono::microseconds;
    for (const microseconds spin : {microseconds(0), TWorkerPool::kSpin, microseconds(20000)}) {
        TWorkerPool pool(3, nullptr, spin);
        for (int job = 0; job < 600; ++job) {
            ExpectEachPartOnce(pool, 2 + job % 23);
            // 0 to 120 us of nothing: on either side of the spin's end.
            const auto until = std::chrono::steady_clock::now() + microseconds(job % 7 * 20);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
    }
}

// Idle workers must not spin for ever: each goes to sleep once the spin is over.
TEST(WorkerPool, IdleWorkersFallAsleep)
{
    for (int workers : {1, 3}) {
        TWorkerPool pool(workers);
        ExpectEachPartOnce(pool, 64);
        const std::uint64_t before = pool.Sleeps();
        ExpectEachPartOnce(pool, 64);
        // Polled, not timed: a loaded machine may take long to run the workers at all.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pool.Sleeps() < before + static_cast<std::uint64_t>(workers) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(pool.Sleeps(), before + static_cast<std::uint64_t>(workers)) << workers << " workers";
    }
}

// A run of jobs is told from a job after a pause; sleeping makes the pause certain, and the
// window of the run case is long enough that no descheduling can reach it.
TEST(WorkerPool, TellsARunOfJobsFromAJobAfterAPause)
{
    using std::chrono::microseconds;
    TWorkerPool pool(1);
    EXPECT_FALSE(pool.AskedWithin(microseconds(1000))) << "nothing asked before";
    EXPECT_TRUE(pool.AskedWithin(std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_FALSE(pool.AskedWithin(microseconds(1000)));
    ExpectEachPartOnce(pool, 64);  // a job's end counts as asking
    EXPECT_TRUE(pool.AskedWithin(std::chrono::seconds(30)));
}

// Too few bands never wake the workers; enough always do; in between, only in a run of jobs.
TEST(WorkerPool, SharesOutByTheBandsAndWhetherTheWorkersAreAwake)
{
    TWorkerPool pool(3);
    EXPECT_FALSE(ShareOut(kBandsForWorkers - 1, pool));
    EXPECT_FALSE(ShareOut(kBandsForWorkers, pool)) << "the first job, after no run";
    EXPECT_TRUE(ShareOut(kBandsForSleepingWorkers, pool));
    std::this_thread::sleep_for(kWorkersStayAwake * 3);
    EXPECT_FALSE(ShareOut(kBandsForSleepingWorkers - 1, pool)) << "after a pause";
    EXPECT_TRUE(ShareOut(kBandsForSleepingWorkers, pool)) << "after a pause";
}

std::atomic<int> started = 0;

TEST(WorkerPool, EachWorkerRunsItsStartOnce)
{
    started = 0;
    {
        TWorkerPool pool(4, [] { ++started; });
    }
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
