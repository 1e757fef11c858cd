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

    explicit SerialLanes(Spawn spawn) : spawn_(std::move(spawn)) {}
    SerialLanes(const SerialLanes&) = delete;
    SerialLanes& operator=(const SerialLanes&) = delete;

    // Any thread. `task` runs after every task handed in earlier with the same key has ended.
    void run(const std::string& key, Task task);
    // Keys with work queued or running.
    std::size_t busy() const;

private:
    void drain(const std::string& key);

    Spawn spawn_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Task>> lanes_;  // the front task of a lane is the running one
};

}  // namespace tolvek
