/*
 * Drives the tray, window and second-instance handlers against fake_shell's recording app, and
 * checks their effects through window logs, captured stdout, emitted events and exit records. Tray
 * clicks print a line, menu items act only on the window labelled main, quit leaves through
 * exit_now, and only main's close request is turned into a hide.
 */
#include <gtest/gtest.h>

#include "fake_shell.h"
#include "wiring.h"

using namespace tolvek;
using fake::FakeApp;
using Kind = shell::TrayEvent::Kind;

TEST(TrayEvents, ClicksWriteTheirLinesAndMenuItemsAct) {
    struct Case {
        shell::TrayEvent event;
        const char* out;
        std::vector<std::string> main_log;
    } cases[] = {
        {{Kind::LeftClick}, "system tray received a left click\n", {"show"}},
        {{Kind::RightClick}, "system tray received a right click\n", {}},
        {{Kind::DoubleClick}, "system tray received a double click\n", {}},
        {{Kind::MenuItemClick, "open"}, "", {"show"}},
        {{Kind::MenuItemClick, "hide"}, "", {"minimize"}},
        {{Kind::MenuItemClick, "Open"}, "", {}},  // ids are compared exactly
        {{Kind::MenuItemClick, "other"}, "", {}},
    };
    // Each case gets a fresh app, so no log carries over; the call-room window is there to show
    // that it is never touched.
    for (const auto& c : cases) {
        FakeApp app;
        auto& main = app.add("main");
        auto& call = app.add("call-room");
        // Google Test's internal capture; GetCapturedStdout returns the text and ends the capture.
        testing::internal::CaptureStdout();
        handle_tray_event(app, c.event);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.event.item_id;
        EXPECT_EQ(main.log, c.main_log) << c.event.item_id;
        EXPECT_TRUE(call.log.empty());
        EXPECT_TRUE(app.exits.empty()) << "no orderly exit from the tray";
    }
}

TEST(TrayEvents, QuitEndsAtOnceWithoutTheOrderlyExit) {
    FakeApp app;
    auto& main = app.add("main");
    app.add("call-room");
    // In the fake, exit_now throws ExitNow, so reaching FAIL means the handler returned.
    try {
        handle_tray_event(app, {Kind::MenuItemClick, "quit"});
        FAIL() << "quit returned";
    } catch (const fake::ExitNow& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(app.exits.empty());
    EXPECT_TRUE(main.log.empty()) << "no window is closed first";
}

// Checks only that the handler does not crash; the click lines are captured so they stay out of
// the test output.
TEST(TrayEvents, NoMainWindowIsNoCrash) {
    FakeApp app;
    testing::internal::CaptureStdout();
    for (auto e : {shell::TrayEvent{Kind::LeftClick}, {Kind::MenuItemClick, "open"}, {Kind::MenuItemClick, "hide"}})
        handle_tray_event(app, e);
    testing::internal::GetCapturedStdout();
}

// The label must equal "main" exactly, and only a close request is vetoed.
TEST(WindowEvents, OnlyTheMainWindowsCloseIsVetoed) {
    using W = shell::WindowEvent::Kind;
    struct Case {
        const char* label;
        W kind;
        bool vetoed;
        std::vector<std::string> log;
    } cases[] = {
        {"main", W::CloseRequested, true, {"hide"}},
        {"mainx", W::CloseRequested, false, {}},
        {"AbCdEf0123456789abcdefABCDEF01", W::CloseRequested, false, {}},
        {"main", W::Resized, false, {}},
        {"main", W::PageLoaded, false, {}},
        {"main", W::Destroyed, false, {}},
    };
    for (const auto& c : cases) {
        FakeApp app;
        auto& w = app.add(c.label);
        shell::WindowEvent e{c.kind};
        handle_window_event(w, e);
        EXPECT_EQ(e.close_vetoed, c.vetoed) << c.label;
        EXPECT_EQ(w.log, c.log) << c.label;
    }
}

TEST(SecondInstance, ShowsMainThenTellsEveryWindow) {
    FakeApp app;
    auto& main = app.add("main");
    main.minimized = true;
    app.add("room");
    handle_second_instance(app, {"/usr/bin/tolvek", "a", "b"}, "/home/u");
    EXPECT_EQ(main.log, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(main.minimized) << "show does not restore";
    ASSERT_EQ(app.emitted.size(), 1u);
    const auto& e = app.emitted[0];
    EXPECT_EQ(e.name, "single-instance");
    // No window label means the event goes to every window.
    EXPECT_FALSE(e.window_label);
    // args carries the whole argument list, program path included, along with the working
    // directory.
    EXPECT_EQ(e.payload.dump(), R"({"args":["/usr/bin/tolvek","a","b"],"cwd":"/home/u"})");
}
