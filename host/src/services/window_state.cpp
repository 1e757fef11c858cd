/*
 * Keeps window geometry across runs. parse_window_states and serialize_window_states convert
 * between a JSON file and a label-to-geometry map, and restore_window and capture_window apply or
 * read only the parts that `flags` select. The window-state service loads the file at setup,
 * applies size, position and frame when a window is created, and applies maximized, full-screen
 * and visible on its first page load; a set of restored labels stops a window from being restored
 * twice. On orderly exit, the states of the windows open at that moment are written through
 * SaveFile, and a SIGTERM handler turns termination into that orderly exit.
 */
#include "services/window_state.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "save_file.h"
#include "shell/desktop.h"
#include "shell/window_hooks.h"
#include "wiring.h"

namespace tolvek::services {

WindowStates parse_window_states(std::string_view text) {
    WindowStates out;
    // Parsed without exceptions; text that fails to parse gives a discarded value, which is not an
    // object, so the result is empty.
    auto json = shell::Json::parse(text, nullptr, false);
    if (!json.is_object()) return out;
    for (auto& [label, v] : json.items()) {
        if (!v.is_object()) continue;
        shell::WindowGeometry g;
        auto num = [&](const char* k, int& field) {
            if (v.contains(k) && v[k].is_number_integer()) field = v[k].get<int>();
        };
        auto flag = [&](const char* k, bool& field) {
            if (v.contains(k) && v[k].is_boolean()) field = v[k].get<bool>();
        };
        // A missing field, or one of the wrong type, keeps the WindowGeometry default; other
        // fields of the same entry are still read.
        num("x", g.x), num("y", g.y), num("width", g.width), num("height", g.height);
        flag("maximized", g.maximized), flag("visible", g.visible), flag("decorated", g.decorated);
        flag("fullscreen", g.fullscreen);
        out[label] = g;
    }
    return out;
}

std::string serialize_window_states(const WindowStates& states) {
    shell::Json json = shell::Json::object();
    for (const auto& [label, g] : states)
        json[label] = {{"x", g.x},
                       {"y", g.y},
                       {"width", g.width},
                       {"height", g.height},
                       {"maximized", g.maximized},
                       {"visible", g.visible},
                       {"decorated", g.decorated},
                       {"fullscreen", g.fullscreen}};
    return json.dump(2) + "\n";
}

void restore_window(shell::Window& w, const shell::WindowGeometry& saved, unsigned flags) {
    if (flags & kDecorations) w.set_decorated(saved.decorated);
    // size and position are those of the normal window, under any maximized or full-screen state
    if ((flags & kSize) && saved.width > 0 && saved.height > 0) w.set_size(saved.width, saved.height);
    if (flags & kPosition) w.set_position(saved.x, saved.y);
    if (flags & kMaximized) {
        // Unmaximizes only when the window is maximized now, so a window that is already normal
        // gets no extra call.
        if (saved.maximized) w.maximize();
        else if (w.geometry().maximized) w.unmaximize();
    }
    if (flags & kFullscreen) {
        // Full-screen mode is switched only when it differs from what is saved.
        if (saved.fullscreen != w.geometry().fullscreen) w.set_fullscreen(saved.fullscreen);
    }
    if (flags & kVisible) {
        if (!saved.visible) w.hide();
        else if (!w.is_visible()) w.show();
    }
}

shell::WindowGeometry capture_window(const shell::Window& w, const shell::WindowGeometry& before, unsigned flags) {
    // Starts from `before`, so any part that `flags` leave out keeps its previously saved value
    // instead of the live one.
    shell::WindowGeometry now = w.geometry(), out = before;
    if (flags & kSize) out.width = now.width, out.height = now.height;
    if (flags & kPosition) out.x = now.x, out.y = now.y;
    if (flags & kMaximized) out.maximized = now.maximized;
    if (flags & kVisible) out.visible = now.visible;
    if (flags & kDecorations) out.decorated = now.decorated;
    if (flags & kFullscreen) out.fullscreen = now.fullscreen;
    return out;
}

std::string window_state_path(const std::string& identifier) {
    return (std::filesystem::path(shell::user_folder(shell::Folder::Config)) / identifier / ".window-state").string();
}

namespace {

// A session that ends (log-out, shutdown, `kill`) sends SIGTERM: end the event loop in the
// orderly way, so the services' exit actions run as they would on the main thread's own end.
void end_orderly_on_sigterm(shell::App& app) {
    // Static, so the handler and pair of sockets are installed once per process; a second call
    // returns at once.
    static int fds[2] = {-1, -1};
    if (fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    struct sigaction sa {};
    // The handler only writes a single byte, a call allowed inside a signal handler; the actual
    // exit happens later on the event loop that reads the byte.
    sa.sa_handler = [](int) {
        char c = 1;
        [[maybe_unused]] auto n = ::write(fds[1], &c, 1);
    };
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    // watched as long as the program runs
    static std::unique_ptr<shell::LoopHandle> watch = shell::watch_readable(fds[0], [&app] {
        char c;
        [[maybe_unused]] auto n = ::read(fds[0], &c, 1);
        app.exit(0);
    });
}

}  // namespace

shell::Service window_state(unsigned flags) {
    struct State {
        WindowStates saved;
        std::set<std::string> restored;
        std::string path;
    };
    auto state = std::make_shared<State>();
    shell::Service service;
    service.name = "window-state";
    service.setup = [state, flags](shell::App& app) {
        state->path = window_state_path(app.context().config.identifier);
        if (std::ifstream file(state->path, std::ios::binary); file) {
            // At most 1 MiB is read; a larger file is cut off, fails to parse, and so gives no
            // states.
            std::string text(1 << 20, '\0');
            file.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(file.gcount()));
            state->saved = parse_window_states(text);
        }
        shell::WindowHooks hooks;
        // Size, position and frame go on before the window is first shown, so the window manager
        // places it there and nothing jumps; the states follow once the page is ready.
        hooks.created = [state, flags](shell::Window& window) {
            auto it = state->saved.find(window.label());
            // A label already restored is skipped, so a later window reusing that label keeps the
            // place it was given.
            if (it == state->saved.end() || state->restored.count(window.label())) return;
            restore_window(window, it->second, flags & (kSize | kPosition | kDecorations));
        };
        hooks.page_loaded = [state, flags](shell::Window& window, bool) {
            auto it = state->saved.find(window.label());
            // insert reports false for a label already present, so reloads and navigations do not
            // restore the window again.
            if (it == state->saved.end() || !state->restored.insert(window.label()).second) return;
            restore_window(window, it->second, flags & (kMaximized | kFullscreen | kVisible));
        };
        shell::add_window_hooks(std::move(hooks));
        end_orderly_on_sigterm(app);
    };
    service.on_exit = [state, flags](shell::App& app) {
        // An empty path means setup never ran, so there is nothing to save.
        if (state->path.empty()) return;
        // Only the windows open now: call windows come and go under labels never used again.
        WindowStates out;
        for (shell::Window* w : app.windows()) {
            auto it = state->saved.find(w->label());
            // The saved entry supplies the parts that `flags` leave out; a window with no entry
            // takes them from its own current geometry.
            out[w->label()] = capture_window(*w, it == state->saved.end() ? w->geometry() : it->second, flags);
        }
        std::error_code ec;
        // Made absolute so that parent_path names a real folder even for a relative path.
        std::filesystem::create_directories(std::filesystem::absolute(state->path, ec).parent_path(), ec);
        SaveFile file(state->path);
        // The file is replaced only when both the open and the write succeed; otherwise the old
        // file stays.
        if (file.open() && file.write(serialize_window_states(out))) file.commit();
    };
    return service;
}

}  // namespace tolvek::services
