// The worker pool: every task runs, off the caller's thread and within the thread bound; the next
// task goes to the worker that went idle last; a hand-off meeting a worker on its way to sleep is
// never lost; an idle pool takes no processor time; threads leave after their idle time and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "serial_lanes.h"
#include "worker_pool.h"

using tolvek::WorkerPool;
using namespace std::chrono_literals;

namespace {

WorkerPool::Options options(std::size_t threads, std::chrono::microseconds awake,
                            std::chrono::milliseconds expiry = 30000ms) {
    WorkerPool::Options o;
    o.max_threads = threads;
    o.stay_awake = awake;
    o.expiry = expiry;
    return o;
}

std::chrono::microseconds process_cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(t.tv_nsec));
}

// Counts the tasks running at once and the most seen.
struct Concurrency {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void enter() {
        const int n = ++now;
        int m = most.load();
        while (n > m && !most.compare_exchange_weak(m, n)) {
        }
    }
    void leave() { --now; }
};

struct Case {
    const char* name;
    std::size_t threads;
    std::chrono::microseconds awake;
};

class EveryTask : public testing::TestWithParam<Case> {};

}  // namespace

// Several threads hand in tasks at once, more than there are workers.
TEST_P(EveryTask, RunsOnceOffTheCallerWithinTheBound) {
    const Case c = GetParam();
    constexpr int kHanders = 4, kEach = 500;
    std::atomic<int> ran{0};
    std::atomic<int> on_hander{0};
    Concurrency concurrency;
    {
        WorkerPool pool(options(c.threads, c.awake));
        std::vector<std::thread> handers;
        for (int h = 0; h < kHanders; ++h) {
            handers.emplace_back([&] {
                const auto me = std::this_thread::get_id();
                for (int i = 0; i < kEach; ++i) {
                    pool.start([&, me, i] {
                        concurrency.enter();
                        if (std::this_thread::get_id() == me) ++on_hander;
                        if (i % 50 == 0) std::this_thread::sleep_for(100us);  // now and then a slow one
                        ++ran;
                        concurrency.leave();
                    });
                }
            });
        }
        for (auto& t : handers) t.join();
        pool.wait_for_done();
        EXPECT_EQ(ran.load(), kHanders * kEach);
        EXPECT_LE(pool.threads(), c.threads);
    }
    EXPECT_EQ(ran.load(), kHanders * kEach);
    EXPECT_EQ(on_hander.load(), 0);
    EXPECT_LE(concurrency.most.load(), static_cast<int>(c.threads));
}

INSTANTIATE_TEST_SUITE_P(WorkerPool, EveryTask,
                         testing::Values(Case{"OneThread", 1, 0us}, Case{"ThreeThreads", 3, 0us},
                                         Case{"OneThreadAwake", 1, 200us}, Case{"ThreeThreadsAwake", 3, 200us}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// After a burst has made every thread, calls one after another all meet the same thread, the
// one that went idle last, instead of waking each sleeping thread in turn.
TEST(WorkerPool, NextTaskGoesToTheWorkerIdleLast) {
    constexpr int kThreads = 4;
    WorkerPool pool(options(kThreads, 0us));
    std::promise<void> all_in;
    std::shared_future<void> go = all_in.get_future().share();
    std::atomic<int> started{0};
    for (int i = 0; i < kThreads; ++i)
        pool.start([&, go] {
            if (++started == kThreads) all_in.set_value();
            go.wait();
        });
    pool.wait_for_done();
    ASSERT_EQ(pool.threads(), static_cast<std::size_t>(kThreads));

    std::set<std::thread::id> used;
    for (int i = 0; i < 40; ++i) {
        pool.start([&] { used.insert(std::this_thread::get_id()); });
        pool.wait_for_done();
        std::this_thread::sleep_for(1ms);  // the worker is asleep when the next one comes
    }
    EXPECT_EQ(used.size(), 1u);
}

// A task handed in just as the worker stops looking and goes to sleep still runs: gaps around
// the time a worker stays awake, trip after trip.
TEST(WorkerPool, HandOffAroundTheEndOfTheWakeIsNeverLost) {
    WorkerPool pool(options(2, 100us));
    for (auto gap : {0us, 60us, 90us, 100us, 110us, 140us, 250us}) {
        for (int i = 0; i < 150; ++i) {
            std::promise<void> done;
            auto f = done.get_future();
            pool.start([&done] { done.set_value(); });
            ASSERT_EQ(f.wait_for(10s), std::future_status::ready) << "a task was lost after a gap of " << gap.count() << " us";
            if (gap.count() > 0) std::this_thread::sleep_for(gap);
        }
    }
}

// Workers that stay awake for the next task stop looking soon after the last one: a second of an
// idle pool costs next to no processor time.
TEST(WorkerPool, IdlePoolTakesNoProcessorTime) {
    for (auto awake : {0us, 300us}) {
        WorkerPool pool(options(4, awake));
        std::vector<std::thread> handers;
        for (int h = 0; h < 4; ++h)
            handers.emplace_back([&] {
                for (int i = 0; i < 200; ++i) pool.start([] { std::this_thread::sleep_for(10us); });
            });
        for (auto& t : handers) t.join();
        pool.wait_for_done();
        std::this_thread::sleep_for(20ms);  // past any wake
        const auto before = process_cpu();
        std::this_thread::sleep_for(1s);
        const auto spent = process_cpu() - before;
        EXPECT_LT(spent, 20ms) << "an idle pool took " << spent.count() << " us of processor time (awake "
                               << awake.count() << " us)";
    }
}

// Threads that had nothing to do for their idle time end; the pool makes new ones when work comes.
TEST(WorkerPool, ThreadsLeaveWhenIdleAndComeBack) {
    WorkerPool pool(options(3, 0us, 50ms));
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    for (int i = 0; i < 3; ++i) pool.start([go] { go.wait(); });
    release.set_value();
    pool.wait_for_done();
    EXPECT_EQ(pool.threads(), 3u);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (pool.threads() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(pool.threads(), 0u);

    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) pool.start([&] { ++ran; });
    pool.wait_for_done();
    EXPECT_EQ(ran.load(), 20);
    EXPECT_GE(pool.threads(), 1u);
}

// A task that throws is dropped; the worker takes the next ones.
TEST(WorkerPool, FailingTaskLeavesThePoolWorking) {
    WorkerPool pool(options(1, 0us));
    std::atomic<int> ran{0};
    pool.start([] { throw std::runtime_error("broken"); });
    pool.start([] { throw 7; });
    for (int i = 0; i < 10; ++i) pool.start([&] { ++ran; });
    pool.wait_for_done();
    EXPECT_EQ(ran.load(), 10);
}

// Waiting for the pool also waits for what its tasks hand in, and its end runs what is queued.
TEST(WorkerPool, WaitAndEndRunEverythingHandedIn) {
    std::atomic<int> ran{0};
    {
        WorkerPool pool(options(1, 0us));
        pool.start([&] {
            std::this_thread::sleep_for(20ms);
            pool.start([&] { ++ran; });
            ++ran;
        });
        pool.wait_for_done();
        EXPECT_EQ(ran.load(), 2);

        std::promise<void> release;
        std::shared_future<void> go = release.get_future().share();
        pool.start([go] { go.wait(); });
        for (int i = 0; i < 100; ++i) pool.start([&] { ++ran; });
        release.set_value();
    }
    EXPECT_EQ(ran.load(), 102);
}

// File operations on one path keep their order when their lanes run on the pool.
TEST(WorkerPool, SerialLanesKeepTheirOrderOnIt) {
    constexpr int kPaths = 4, kEach = 300;
    std::mutex mutex;
    std::map<std::string, std::vector<int>> seen;
    {
        WorkerPool pool(options(3, 50us));
        tolvek::SerialLanes lanes;
        const tolvek::SerialLanes::Spawn spawn = [&](tolvek::SerialLanes::Task t) { pool.start(std::move(t)); };
        for (int i = 0; i < kEach; ++i) {
            for (int p = 0; p < kPaths; ++p) {
                const std::string key = "/f" + std::to_string(p);
                lanes.run(key, [&, key, i] {
                    std::lock_guard lock(mutex);
                    seen[key].push_back(i);
                }, spawn);
            }
        }
        pool.wait_for_done();
        EXPECT_EQ(lanes.busy(), 0u);
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kPaths));
    std::vector<int> in_order(kEach);
    for (int i = 0; i < kEach; ++i) in_order[i] = i;
    for (const auto& [key, order] : seen) EXPECT_EQ(order, in_order) << key;
}
