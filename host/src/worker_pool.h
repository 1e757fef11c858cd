#pragma once
// Worker threads for the host's asynchronous tasks. A bridge call that runs here waits for a
// worker to wake before anything else happens, so a new task goes straight to the worker that
// went idle last (its thread and caches the warmest) rather than to the one asleep longest.
// A worker may also stay awake a bounded while looking for the next task before it sleeps, so
// an idle pool still costs no processor time. Qt-free; threads are made when first needed and
// leave after a long idle time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvek {

class WorkerPool {
public:
    using Task = std::function<void()>;

    struct Options {
        std::size_t max_threads = 4;
        // How long a worker that ran out of work stays awake looking for the next task. It holds a
        // processor meanwhile (giving way to any other thread there), which costs more than it
        // saves where processors are few and the caller needs them.
        std::chrono::microseconds stay_awake{0};
        // How long a sleeping worker waits for work before its thread ends.
        std::chrono::milliseconds expiry{30000};
        // The threads' name for the system (at most 15 bytes are kept).
        std::string name = "worker";
    };

    explicit WorkerPool(Options options);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Runs what was handed in, then ends the threads.
    ~WorkerPool();

    // Any thread; never runs `task` on the calling thread. Tasks start in the order handed in.
    // A task that throws is dropped; the worker goes on.
    void start(Task task);
    // Until every task handed in so far has ended (also those handed in meanwhile).
    void wait_for_done();
    // Threads that exist now (running or idle).
    std::size_t threads() const;

private:
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        Task task;                         // handed straight to this worker; owned by it once `handed`
        std::atomic<bool> handed{false};
        bool sleeping = false;             // waits on `wake` (not only looking)
        bool alive = false;                // its thread runs the loop
    };

    void loop(Worker& w);
    // Starts a thread on `w` with `task`; `task` is left as it was when no thread could be made.
    void launch(Worker& w, Task& task);

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    // Every slot lives as long as the pool, so a late wake-up never meets a freed worker.
    std::vector<std::unique_ptr<Worker>> slots_;
    std::vector<Worker*> idle_;            // the last one went idle last
    std::deque<Task> queue_;               // only while no worker is idle
    std::size_t alive_ = 0;
    std::size_t pending_ = 0;              // queued or running
    std::atomic<bool> stopping_{false};
};

}  // namespace tolvek
