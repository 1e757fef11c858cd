#pragma once
// Window geometry kept across runs: saved for every open window to ".window-state" in the
// configuration folder when the program ends in the orderly way, and given back to a window
// when its page has loaded for the first time.
//
// The file is a JSON object keyed by window label:
//   {"main": {"x": 10, "y": 20, "width": 900, "height": 700, "maximized": false,
//             "visible": true, "decorated": true, "fullscreen": false}}
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace tolvek::services {

using WindowStates = std::map<std::string, shell::WindowGeometry>;

// Unreadable or damaged text gives no states (a fresh start), never an error.
WindowStates parse_window_states(std::string_view text);
std::string serialize_window_states(const WindowStates& states);

// Applies the parts of `saved` that `flags` (the StateFlags of wiring.h) select.
void restore_window(shell::Window& window, const shell::WindowGeometry& saved, unsigned flags);
// The window's state as it is to be saved, keeping from `before` what `flags` leave out.
shell::WindowGeometry capture_window(const shell::Window& window, const shell::WindowGeometry& before,
                                     unsigned flags);

// "{XDG config folder}/{identifier}/.window-state"
std::string window_state_path(const std::string& identifier);

}  // namespace tolvek::services
