// The worker hop of an asynchronous bridge call, without the page: a thread that sleeps between
// calls (as the event loop does) hands a task to the pool and sleeps until the task wakes it
// (as the answer posted back does), then waits a while before the next call (the trip through
// the page). Printed per pool and gap: p50, p99 and mean of the hop in microseconds, and the
// processor time the process took per call. The pool whose workers stay awake after a task shows
// what that costs.
// Run by hand: taskset -c 6,7 build/host/tests/tolvek_bench --benchmark_filter=WorkerHop
#include <benchmark/benchmark.h>

#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCalls = 2000;

double process_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// `hand(task)` gives the task to the pool under test.
template <typename Hand>
void hops(benchmark::State& state, const char* pool, Hand hand) {
    const auto gap = std::chrono::microseconds(state.range(0));
    std::mutex m;
    std::condition_variable back;
    std::vector<double> us;
    us.reserve(kCalls);
    for (int i = 0; i < 50; ++i) {  // threads made, caches warm
        bool done = false;
        hand([&] { std::lock_guard l(m); done = true; back.notify_one(); });
        std::unique_lock l(m);
        back.wait(l, [&] { return done; });
    }
    double cpu_in_waits = 0;
    const double cpu0 = process_cpu_us();
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < kCalls; ++i) {
            bool done = false;
            const auto start = Clock::now();
            hand([&] { std::lock_guard l(m); done = true; back.notify_one(); });
            {
                std::unique_lock l(m);
                back.wait(l, [&] { return done; });
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (gap.count() > 0) {
                const double c = process_cpu_us();
                std::this_thread::sleep_for(gap);
                cpu_in_waits += process_cpu_us() - c;
            }
        }
    }
    const double cpu_per_call = (process_cpu_us() - cpu0) / kCalls / static_cast<double>(state.iterations());
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    const double p50 = us[us.size() / 2], p99 = us[us.size() * 99 / 100], mean = sum / static_cast<double>(us.size());
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["mean_us"] = mean;
    state.counters["cpu_us_per_call"] = cpu_per_call;
    std::printf("%-22s gap %5lld us: p50 %6.1f us, p99 %6.1f us, mean %6.1f us; cpu %5.1f us per call (%5.1f in the gap)\n",
                pool, static_cast<long long>(gap.count()), p50, p99, mean, cpu_per_call,
                cpu_in_waits / kCalls / static_cast<double>(state.iterations()));
}

void BM_WorkerHopQThreadPool(benchmark::State& state) {
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    hops(state, "QThreadPool", [&](std::function<void()> t) { pool.start(std::move(t)); });
}

void BM_WorkerHopPoolAsleep(benchmark::State& state) {
    tolvek::WorkerPool pool({.max_threads = 4, .stay_awake = std::chrono::microseconds(0)});
    hops(state, "WorkerPool", [&](std::function<void()> t) { pool.start(std::move(t)); });
}

void BM_WorkerHopPoolAwake(benchmark::State& state) {
    tolvek::WorkerPool pool({.max_threads = 4, .stay_awake = std::chrono::microseconds(300)});
    hops(state, "WorkerPool, awake 300us", [&](std::function<void()> t) { pool.start(std::move(t)); });
}

// Gaps: none, a quick page, the usual trip through the page, a slow one, and beyond the wait.
#define GAPS ->Arg(0)->Arg(50)->Arg(100)->Arg(250)->Arg(1000)->Iterations(1)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_WorkerHopQThreadPool) GAPS;
BENCHMARK(BM_WorkerHopPoolAsleep) GAPS;
BENCHMARK(BM_WorkerHopPoolAwake) GAPS;

}  // namespace
