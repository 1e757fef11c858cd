#include "worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>

namespace tolvek {

namespace {

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

WorkerPool::WorkerPool(Options options) : options_(std::move(options)) {
    slots_.resize(std::max<std::size_t>(1, options_.max_threads));
    for (auto& s : slots_) s = std::make_unique<Worker>();
}

WorkerPool::~WorkerPool() {
    wait_for_done();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (auto& s : slots_) s->wake.notify_all();
    for (auto& s : slots_)
        if (s->thread.joinable()) s->thread.join();
}

void WorkerPool::start(Task task) {
    Worker* sleeper = nullptr;
    {
        std::lock_guard lock(mutex_);
        ++pending_;
        if (!idle_.empty()) {
            // The worker that went idle last: most likely still awake, its caches still warm.
            Worker* w = idle_.back();
            idle_.pop_back();
            w->task = std::move(task);
            w->handed.store(true, std::memory_order_release);
            if (w->sleeping) sleeper = w;
        } else if (alive_ < slots_.size()) {
            auto free = std::find_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->alive; });
            try {
                launch(**free, task);
            } catch (const std::system_error&) {
                // No thread to be had now: the ones there take it when they are free.
                if (alive_ == 0) {
                    --pending_;
                    throw;
                }
                queue_.push_back(std::move(task));
            }
        } else {
            queue_.push_back(std::move(task));
        }
    }
    // Outside the lock, so the woken worker does not wait for it at once; the slot outlives this.
    if (sleeper) sleeper->wake.notify_one();
}

void WorkerPool::launch(Worker& w, Task& task) {
    // A thread that ended after its idle time is gone or about to be: only its handle is left.
    if (w.thread.joinable()) w.thread.join();
    w.task = std::move(task);
    w.handed.store(true, std::memory_order_relaxed);
    w.sleeping = false;
    try {
        w.thread = std::thread([this, &w] { loop(w); });
    } catch (...) {
        task = std::move(w.task);
        w.task = nullptr;
        w.handed.store(false, std::memory_order_relaxed);
        throw;
    }
    w.alive = true;
    ++alive_;
}

void WorkerPool::wait_for_done() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}

std::size_t WorkerPool::threads() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

void WorkerPool::loop(Worker& w) {
    const std::string name = options_.name.substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());

    std::unique_lock lock(mutex_);
    for (;;) {
        Task task;
        if (w.handed.load(std::memory_order_acquire)) {
            task = std::move(w.task);
            w.task = nullptr;
            w.handed.store(false, std::memory_order_relaxed);
        } else if (!queue_.empty()) {
            task = std::move(queue_.front());
            queue_.pop_front();
        } else if (stopping_) {
            break;
        } else {
            idle_.push_back(&w);
            if (options_.stay_awake.count() > 0) {
                // Awake a little longer: the next call of a burst usually comes within this time.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + options_.stay_awake;
                while (!w.handed.load(std::memory_order_acquire) && !stopping_.load(std::memory_order_relaxed) &&
                       std::chrono::steady_clock::now() < until) {
                    for (int i = 0; i < 16; ++i) cpu_relax();
                    // Other threads of this core (the page's answer, the event loop) go first.
                    sched_yield();
                }
                lock.lock();
            }
            if (w.handed.load(std::memory_order_acquire)) continue;
            w.sleeping = true;
            const bool woken = w.wake.wait_for(lock, options_.expiry, [&] {
                return w.handed.load(std::memory_order_acquire) || stopping_.load(std::memory_order_relaxed);
            });
            w.sleeping = false;
            if (w.handed.load(std::memory_order_acquire)) continue;
            // Not handed anything, so still on the idle list: off it, and the thread ends.
            idle_.erase(std::find(idle_.begin(), idle_.end(), &w));
            if (!woken || stopping_) break;
            continue;
        }
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: a task failed: %s\n", name.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: a task failed\n", name.c_str());
        }
        task = nullptr;  // what it holds goes before the task counts as ended
        lock.lock();
        if (--pending_ == 0) done_.notify_all();
    }
    w.alive = false;
    --alive_;
}

}  // namespace tolvek
