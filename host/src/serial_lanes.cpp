/*
 * Runs tasks one at a time per key. run queues a task in that key's deque and, when the deque was
 * empty, hands drain to the caller's spawn, which runs the lane until it empties. One mutex guards
 * the map, and a key is in the map exactly while its lane has work.
 */
#include "serial_lanes.h"

#include <filesystem>

namespace tolvek {

void SerialLanes::run(const std::string& key, Task task, const Spawn& spawn) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        auto& lane = lanes_[key];
        // Only the call that finds the lane empty starts a drainer, so each key has at most one
        // drain running.
        start = lane.empty();
        lane.push_back(std::move(task));
    }
    if (start) spawn([this, key] { drain(key); });
}

bool SerialLanes::idle(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return lanes_.find(key) == lanes_.end();
}

std::size_t SerialLanes::busy() const {
    std::lock_guard lock(mutex_);
    return lanes_.size();
}

void SerialLanes::drain(const std::string& key) {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            task = std::move(lanes_[key].front());  // the front stays as the lane's running mark
        }
        try {
            if (task) task();
        } catch (...) {
            // the task's own call answers for it; the lane goes on with the next
        }
        // The task's captures are destroyed here, before the lock is taken.
        task = nullptr;
        std::lock_guard lock(mutex_);
        auto it = lanes_.find(key);
        it->second.pop_front();
        if (it->second.empty()) {
            // Erased under the same lock that run checks, so a task queued after this finds no
            // lane and starts a new drainer.
            lanes_.erase(it);
            return;
        }
    }
}

SerialLanes& file_lanes() {
    static SerialLanes lanes;
    return lanes;
}

// E.g. "a/./b/../c" and "a/c" share one lane; symlinks are not resolved, so two paths to one file
// through a link get separate lanes.
std::string file_key(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace tolvek
