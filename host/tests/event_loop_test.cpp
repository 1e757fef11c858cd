#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <memory>

#include "qt_test_app.h"
#include "shell/desktop.h"

using tolvek::shell::LoopHandle;
using tolvek::shell::start_timer;
using tolvek::shell::watch_readable;

namespace {

void run_until(const bool& flag) {
    while (!flag) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

TEST(EventLoop, ATimerFiresOnceUnlessItsHandleIsDroppedFirst) {
    qt_test_app();
    int kept = 0, dropped = 0;
    bool later = false;
    auto keep = start_timer(0, [&] { ++kept; });
    auto drop = start_timer(0, [&] { ++dropped; });
    auto self = std::make_shared<std::unique_ptr<LoopHandle>>();
    int own = 0;
    // a timer that drops its own handle while it runs
    *self = start_timer(0, [&, self] {
        ++own;
        self->reset();
    });
    drop.reset();
    auto sync = start_timer(20, [&] { later = true; });
    run_until(later);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(own, 1);
}

TEST(EventLoop, AWatchStopsWhenItsHandleGoesEvenFromItsOwnCallback) {
    qt_test_app();
    int a[2], b[2];
    ASSERT_EQ(::pipe(a), 0);
    ASSERT_EQ(::pipe(b), 0);
    int heard = 0;
    std::unique_ptr<LoopHandle> watch;
    watch = watch_readable(a[0], [&] {
        char c;
        [[maybe_unused]] auto n = ::read(a[0], &c, 1);
        ++heard;
        watch.reset();
    });
    bool first = false, second = false;
    auto sync = watch_readable(b[0], [&] {
        char c;
        [[maybe_unused]] auto n = ::read(b[0], &c, 1);
        (first ? second : first) = true;
    });
    // each round: a byte for the watch under test, then one for the sync watch; the loop polls
    // both descriptors together, so the first is heard by the time the second is
    ASSERT_EQ(::write(a[1], "x", 1), 1);
    ASSERT_EQ(::write(b[1], "x", 1), 1);
    run_until(first);
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(::write(a[1], "y", 1), 1);
    ASSERT_EQ(::write(b[1], "y", 1), 1);
    run_until(second);
    EXPECT_EQ(heard, 1);
    sync.reset();
    for (int fd : {a[0], a[1], b[0], b[1]}) ::close(fd);
}
