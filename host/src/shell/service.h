#pragma once
// A host service: named, set up at build time, reachable from pages as "plugin:<name>|<op>",
// with an exit hook that runs only at the orderly end of the event loop.
#include <functional>
#include <string>

#include "shell/bridge.h"

namespace tolvek::shell {

class App;

struct Service {
    std::string name;
    // Main thread, during build: after the application object exists and before the tray and
    // the first window are created. A service may end the process here (the second start of the
    // single-instance guard). The order among services is the shell's, not registration order.
    std::function<void(App&)> setup;
    // "plugin:<name>|<operation>": `call.args` holds the operation's named fields. Answer through
    // `call` (from any thread). Empty: the service has no bridge operations.
    std::function<void(App&, const std::string& operation, Call call)> handle;
    // Main thread, only when the event loop ends in the orderly way (App::exit, or the last
    // window destroyed); never on App::exit_now.
    std::function<void(App&)> on_exit;
};

}  // namespace tolvek::shell
