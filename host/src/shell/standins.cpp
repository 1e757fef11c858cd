// Weak stand-ins for the parts declared in wiring.h, so the host links and runs before each part
// lands. A real (strong) definition anywhere in the build replaces its stand-in at link time;
// this library is linked after all the others for that reason (see host/CMakeLists.txt).
#include "wiring.h"

#define TOLVEK_STANDIN __attribute__((weak))

namespace tolvek {

TOLVEK_STANDIN void commands::dispatch_command(shell::App&, shell::Call call) {
    call.reject(shell::command_not_found(call.cmd));
}

TOLVEK_STANDIN void handle_tray_event(shell::App& app, const shell::TrayEvent& event) {
    if (event.kind != shell::TrayEvent::Kind::MenuItemClick) return;
    if (event.item_id == "quit") app.exit_now(0);
    shell::Window* main = app.window("main");
    if (!main) return;
    if (event.item_id == "open") main->show();
    if (event.item_id == "hide") main->minimize();
}

TOLVEK_STANDIN void handle_window_event(shell::Window& window, shell::WindowEvent& event) {
    if (event.kind == shell::WindowEvent::Kind::CloseRequested && window.label() == "main") {
        window.hide();
        event.veto_close();
    }
}

TOLVEK_STANDIN void handle_second_instance(shell::App&, std::vector<std::string>, std::string) {}

TOLVEK_STANDIN shell::Service services::autostart(std::vector<std::string>) { return {"autostart", {}, {}, {}}; }
TOLVEK_STANDIN shell::Service services::window_state(unsigned) { return {"window-state", {}, {}, {}}; }
TOLVEK_STANDIN shell::Service services::single_instance(SecondInstanceCallback) {
    return {"single-instance", {}, {}, {}};
}
TOLVEK_STANDIN shell::Service services::upload() { return {"upload", {}, {}, {}}; }
TOLVEK_STANDIN shell::Service services::file_meta() { return {"file-meta", {}, {}, {}}; }

TOLVEK_STANDIN void shell::install_builtin_modules(Builder&) {}

}  // namespace tolvek
