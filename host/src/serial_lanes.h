#pragma once
// Tasks that must not overtake each other (file operations on one path) run one after another
// in the order they were handed in; tasks of other keys run beside them. Qt-free: the threads
// are whoever `spawn` hands the work to.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tolvek {

class SerialLanes {
public:
    using Task = std::function<void()>;
    using Spawn = std::function<void(Task)>;

    // `spawn_long` starts a lane whose first task may take long (a walk), when given.
    explicit SerialLanes(Spawn spawn, Spawn spawn_long = {})
        : spawn_(std::move(spawn)), spawn_long_(std::move(spawn_long)) {}
    SerialLanes(const SerialLanes&) = delete;
    SerialLanes& operator=(const SerialLanes&) = delete;

    // Any thread. `task` runs after every task handed in earlier with the same key has ended.
    void run(const std::string& key, Task task, bool long_task = false);
    // Keys with work queued or running.
    std::size_t busy() const;

private:
    void drain(const std::string& key);

    Spawn spawn_;
    Spawn spawn_long_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Task>> lanes_;  // the front task of a lane is the running one
};

}  // namespace tolvek
