#pragma once
// Everything `main` wires together, declared in one place so that each part is defined in its
// own module:
//   commands::dispatch_command              host/src/commands.cpp
//   handle_tray_event, handle_window_event,
//   handle_second_instance                  host/src/handlers.cpp (module main)
//   services::*                             host/src/services/
//   shell::install_builtin_modules          host/src/shell/modules/
// Each is linked for real: a missing part is a link error, never a silent stand-in.
#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"

namespace tolvek {

namespace commands {
// The host's own commands; answers every call exactly once through call.responder.
void dispatch_command(shell::App& app, shell::Call call);
}  // namespace commands

void handle_tray_event(shell::App& app, const shell::TrayEvent& event);
void handle_window_event(shell::Window& window, shell::WindowEvent& event);
void handle_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);

namespace services {

// Start at log-on, "plugin:autostart|enable" / "|disable".
shell::Service autostart(std::vector<std::string> launch_args);

enum StateFlags : unsigned {
    kSize = 1,
    kPosition = 2,
    kMaximized = 4,
    kVisible = 8,
    kDecorations = 16,
    kFullscreen = 32,
    kAllState = 63,
};
// Saves window geometry at the orderly exit, restores it when a window's page is ready.
shell::Service window_state(unsigned flags);

using SecondInstanceCallback =
    std::function<void(shell::App& app, std::vector<std::string> args, std::string cwd)>;
// Its setup hands a second start over to the running instance and ends that process.
shell::Service single_instance(SecondInstanceCallback callback);

// "plugin:upload|download".
shell::Service upload();
// "plugin:file-meta|metadata".
shell::Service file_meta();

}  // namespace services

namespace shell {
// Registers the built-in page modules (cmd "host": Path, Fs, Window, Event, Shell, Http,
// Process, Notification) on a new builder; Builder's constructor calls it.
void install_builtin_modules(Builder& builder);
}  // namespace shell

}  // namespace tolvek
