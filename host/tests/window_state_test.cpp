/*
 * Tests the window state services on fake windows. The state text is checked by serializing and
 * reading it back by window name. Saved geometry is applied through restore_window, with flags
 * choosing which parts it applies and each applied part written to the window's log.
 * capture_window reads a window back, and the flags choose which parts come from the window and
 * which are kept from the previous geometry.
 */
#include <gtest/gtest.h>

#include "fake_shell.h"
#include "services/window_state.h"
#include "wiring.h"

using namespace tolvek::services;
using tolvek::shell::WindowGeometry;

TEST(WindowStateFile, RoundTripsAndSurvivesDamage) {
    // The fields go x, y, width, height, maximized, visible, decorated, fullscreen. "room" sets
    // only the first four, and the rest keep their defaults.
    WindowStates states{{"main", {10, -20, 900, 700, true, false, false, true}}, {"room", {1, 2, 3, 4}}};
    WindowStates back = parse_window_states(serialize_window_states(states));
    ASSERT_EQ(back.size(), 2u);
    const auto& m = back["main"];
    EXPECT_EQ(std::tie(m.x, m.y, m.width, m.height), std::make_tuple(10, -20, 900, 700));
    EXPECT_EQ(std::tie(m.maximized, m.visible, m.decorated, m.fullscreen), std::make_tuple(true, false, false, true));

    // Empty, broken or non-object text, bytes that are not UTF-8, and an entry that is not an
    // object each give an empty map.
    for (const char* bad : {"", "{", "[]", "null", "\xff\xfe", R"({"main": 5})"})
        EXPECT_TRUE(parse_window_states(bad).empty()) << bad;
    // a field of the wrong type keeps its default instead of losing the window
    auto partial = parse_window_states(R"({"main": {"width": "wide", "height": 640, "visible": 1}})");
    EXPECT_EQ(partial["main"].height, 640);
    // The text value for width is dropped, so width stays 0 while height is still read.
    EXPECT_EQ(partial["main"].width, 0);
    EXPECT_TRUE(partial["main"].visible);
}

TEST(WindowStateRestore, AppliesOnlyTheChosenParts) {
    // Saved maximized, hidden and undecorated. With every flag the log follows the fixed order
    // undecorated, size, position, maximize, hide.
    const WindowGeometry saved{40, 50, 1000, 720, true, false, false, false};
    struct Case {
        unsigned flags;
        std::vector<std::string> log;
    } cases[] = {
        {kAllState, {"undecorated", "size 1000x720", "position 40,50", "maximize", "hide"}},
        {kSize | kPosition, {"size 1000x720", "position 40,50"}},
        {kMaximized, {"maximize"}},
        {kVisible, {"hide"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        fake::FakeApp app;
        auto& w = app.add("main");
        // Each flag adds only its own step, and 0 leaves the window untouched.
        restore_window(w, saved, c.flags);
        EXPECT_EQ(w.log, c.log) << c.flags;
    }
    // a zero size is never applied (an entry without its size)
    fake::FakeApp app;
    auto& w = app.add("main");
    restore_window(w, WindowGeometry{0, 0, 0, 0}, kSize);
    EXPECT_TRUE(w.log.empty());
    // a full-screen window saved windowed leaves full screen; a hidden one saved visible shows
    w.g.fullscreen = true, w.g.visible = false;
    // Only the full-screen and visible flags are set, so size is skipped even though 800x600 is
    // nonzero.
    restore_window(w, WindowGeometry{0, 0, 800, 600}, kFullscreen | kVisible);
    EXPECT_EQ(w.log, (std::vector<std::string>{"windowed", "show"}));
}

TEST(WindowStateCapture, KeepsWhatTheFlagsLeaveOut) {
    fake::FakeApp app;
    auto& w = app.add("main");
    w.g = {5, 6, 700, 500, false, true, true, false};
    const WindowGeometry before{1, 2, 300, 400, true, false, false, true};
    // With every flag, each value comes from the window now: x 5, width 700, not maximized and not
    // full screen.
    auto all = capture_window(w, before, kAllState);
    EXPECT_EQ(std::tie(all.x, all.width, all.maximized, all.fullscreen), std::make_tuple(5, 700, false, false));
    // Only width and height come from the window (700x500). Position and maximized stay as before:
    // 1, 2 and true.
    auto size_only = capture_window(w, before, kSize);
    EXPECT_EQ(std::tie(size_only.x, size_only.y, size_only.width, size_only.height, size_only.maximized),
              std::make_tuple(1, 2, 700, 500, true));
}
