// The host's own handlers for tray events, window events and a second start (module main).
#include <cstdio>

#include "wiring.h"

namespace tolvek {
namespace {

void line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

shell::Window* main_window(shell::App& app) { return app.window("main"); }

}  // namespace

void handle_tray_event(shell::App& app, const shell::TrayEvent& event) {
    using Kind = shell::TrayEvent::Kind;
    switch (event.kind) {
    case Kind::LeftClick:
        line("system tray received a left click");
        if (auto* w = main_window(app)) w->show();
        return;
    case Kind::RightClick:
        line("system tray received a right click");  // the shell opens the menu
        return;
    case Kind::DoubleClick:
        line("system tray received a double click");
        return;
    case Kind::MenuItemClick:
        if (event.item_id == "quit") app.exit_now(0);  // no orderly exit: nothing is saved on this path
        if (event.item_id == "open") {
            if (auto* w = main_window(app)) w->show();
        } else if (event.item_id == "hide") {
            if (auto* w = main_window(app)) w->minimize();
        }
        return;
    }
}

void handle_window_event(shell::Window& window, shell::WindowEvent& event) {
    // The main window is never closed: it hides, and its page and socket keep running.
    if (event.kind == shell::WindowEvent::Kind::CloseRequested && window.label() == "main") {
        window.hide();
        event.veto_close();
    }
}

void handle_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd) {
    if (auto* w = main_window(app)) w->show();
    shell::Json payload = shell::Json::object();
    payload["args"] = std::move(args);
    payload["cwd"] = std::move(cwd);
    app.emit_event(shell::Event{"single-instance", std::nullopt, std::move(payload)});
}

}  // namespace tolvek
