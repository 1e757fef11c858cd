// Tasks of one key keep their order, whatever the threads do; other keys do not wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "serial_lanes.h"

using tolvek::SerialLanes;

namespace {

// A thread per task, as a pool with enough workers would do; joined at the end.
struct Threads {
    std::mutex mutex;
    std::vector<std::thread> all;
    SerialLanes::Spawn spawn() {
        return [this](SerialLanes::Task t) {
            std::lock_guard lock(mutex);
            all.emplace_back(std::move(t));
        };
    }
    // Before the lanes go: a drain may still be leaving its lane when the last task has ended.
    void join() {
        for (;;) {
            std::vector<std::thread> now;
            {
                std::lock_guard lock(mutex);
                now.swap(all);
            }
            if (now.empty()) return;
            for (auto& t : now) t.join();
        }
    }
    ~Threads() { join(); }
};

}  // namespace

TEST(SerialLanes, OnePathInOrderOtherPathsBeside) {
    Threads threads;
    SerialLanes lanes;
    const SerialLanes::Spawn spawn = threads.spawn();
    std::mutex mutex;
    std::vector<std::string> done;
    auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        done.push_back(std::move(what));
    };
    std::promise<void> release_first;
    std::shared_future<void> first_may_end = release_first.get_future().share();
    std::promise<void> other_ran;

    // The first write of /a is slow (held until the other path has finished).
    lanes.run("/a", [&, first_may_end] {
        first_may_end.wait();
        record("a1");
    }, spawn);
    lanes.run("/a", [&] { record("a2"); }, spawn);
    EXPECT_FALSE(lanes.idle("/a"));
    EXPECT_TRUE(lanes.idle("/b"));
    lanes.run("/b", [&] {
        record("b");
        other_ran.set_value();
    }, spawn);
    // /b does not wait for /a's slow task
    ASSERT_EQ(other_ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    release_first.set_value();
    lanes.run("/a", [&] { record("a3"); }, spawn);

    threads.join();
    EXPECT_EQ(lanes.busy(), 0u);
    EXPECT_TRUE(lanes.idle("/a"));
    std::lock_guard lock(mutex);
    EXPECT_EQ(done, (std::vector<std::string>{"b", "a1", "a2", "a3"}));
}

TEST(SerialLanes, AFailingTaskLeavesItsLaneToTheNext) {
    Threads threads;
    SerialLanes lanes;
    const SerialLanes::Spawn spawn = threads.spawn();
    std::promise<void> second;
    lanes.run("/a", [] { throw std::runtime_error("disk gone"); }, spawn);
    lanes.run("/a", [&] { second.set_value(); }, spawn);
    EXPECT_EQ(second.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    threads.join();
    EXPECT_EQ(lanes.busy(), 0u);
}
