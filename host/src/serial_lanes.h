#pragma once
// Tasks that must not overtake each other (file operations on one path) run one after another
// in the order they were handed in; tasks of other keys run beside them. Qt-free: the threads
// are whoever the `spawn` given with a lane's first task hands the work to.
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

    SerialLanes() = default;
    SerialLanes(const SerialLanes&) = delete;
    SerialLanes& operator=(const SerialLanes&) = delete;

    // Any thread. `task` runs after every task handed in earlier with the same key has ended;
    // `spawn` starts the lane when it was idle.
    void run(const std::string& key, Task task, const Spawn& spawn);
    // Nothing of `key` is queued or running.
    bool idle(const std::string& key) const;
    // Keys with work queued or running.
    std::size_t busy() const;

private:
    void drain(const std::string& key);

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Task>> lanes_;  // the front task of a lane is the running one
};

// The lanes of the file operations the pages ask for, by path: the Fs module and the
// write_data_to_file command share them, so writes to one file land in the order asked.
SerialLanes& file_lanes();
// The key of a path in file_lanes (the path in its plain lexical form).
std::string file_key(const std::string& path);

}  // namespace tolvek
