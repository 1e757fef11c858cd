#pragma once
// The built-in page modules (cmd "host", `__hostModule` and `message`), registered on the builder
// by install_builtin_modules (wiring.h).
#include <optional>
#include <string>

#include "shell/app.h"

namespace tolvek::shell::modules {

void install_file_modules(Builder& builder);     // Path, Fs
void install_window_modules(Builder& builder);   // Window, Event
void install_system_modules(Builder& builder);   // Shell, Http, Process, Notification
// Permission answers, media settings and the host's Notification in every page (on Qt
// WebEngine itself, so defined in shell/qt/page_features.cpp).
void install_page_features();

// Path.join: the parts joined with "/", empty parts left out, no doubled separators.
std::string join_paths(const Json& parts);
// Documents (7) and Downloads (8), from the user's XDG folders.
std::optional<std::string> base_directory(int directory);

// Set in the environment of a program started by Process.relaunch: the id of the process it
// replaces. The single-instance guard of the new process waits for that process to end instead
// of handing over to it.
inline constexpr const char* kRelaunchEnv = "TOLVEK_RELAUNCH_PID";

}  // namespace tolvek::shell::modules
