// The application builder. Qt-free: the application itself is made in shell/qt/.
#include "shell/app.h"
#include "shell/qt/build.h"
#include "wiring.h"

namespace tolvek::shell {

std::string command_not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }

// The built-in modules are registered first, so a later module() call with one of their names
// replaces that built-in module, because module() uses insert_or_assign.
Builder::Builder() { install_builtin_modules(*this); }

Builder& Builder::command_handler(CommandHandler handler) {
    settings_.command_handler = std::move(handler);
    return *this;
}
// Listeners add up: each call appends one and none replaces another, whereas command_handler and
// tray keep only the last value set.
Builder& Builder::on_tray_event(TrayEventListener listener) {
    settings_.tray_listeners.push_back(std::move(listener));
    return *this;
}
Builder& Builder::on_window_event(WindowEventListener listener) {
    settings_.window_listeners.push_back(std::move(listener));
    return *this;
}
Builder& Builder::tray(Tray tray) {
    settings_.tray = std::move(tray);
    return *this;
}
Builder& Builder::service(Service service) {
    // The name is copied before the service is moved into the map. A second service with the same
    // name replaces the first.
    std::string name = service.name;
    settings_.services.insert_or_assign(std::move(name), std::move(service));
    return *this;
}
Builder& Builder::module(std::string name, ModuleHandler handler) {
    settings_.modules.insert_or_assign(std::move(name), std::move(handler));
    return *this;
}

BuildResult Builder::build(Context context) { return qt::build_app(*this, std::move(context)); }

}  // namespace tolvek::shell
