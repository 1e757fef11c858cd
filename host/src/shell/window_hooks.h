#pragma once
// Hooks of every window for the services, Qt-free: `created` runs before the window's first
// page load, `page_loaded` each time its main frame has finished loading. Register them before
// the windows are made (from a service's setup).
#include <functional>

#include "shell/window.h"

namespace tolvek::shell {

struct WindowHooks {
    std::function<void(Window&)> created;
    std::function<void(Window&, bool ok)> page_loaded;
};
void add_window_hooks(WindowHooks hooks);

}  // namespace tolvek::shell
