#pragma once
// The desktop application shell as `main`, `commands` and the services see it. Qt-free: the
// implementation lives on Qt WebEngine in shell/qt/, nothing here names Qt.
//
// Threads: everything is main-thread only except App::spawn, App::post and answering a Call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "shell/bridge.h"
#include "shell/service.h"
#include "shell/tray.h"
#include "shell/window.h"
#include "web_files.h"

namespace tolvek::shell {

// What the application is built from: the configuration and the web-file table.
struct Context {
    config::Config config;
    const web_files::Table* web_files = nullptr;
};

// App-wide event, as a page's listener receives it: {event, windowLabel, payload, id}.
struct Event {
    std::string name;
    std::optional<std::string> window_label;  // the window the event is about; none: app-wide
    Json payload;                             // null when absent
};

class App;

// Own commands of the host (neither "host" nor "plugin:..." nor "__initialized").
using CommandHandler = std::function<void(App&, Call)>;
using TrayEventListener = std::function<void(App&, const TrayEvent&)>;
using WindowEventListener = std::function<void(Window&, WindowEvent&)>;
// A built-in module for cmd "host": `call.args` holds `__hostModule` and `message`.
using ModuleHandler = std::function<void(App&, Call)>;
using HostEventListener = std::function<void(App&, const Event&)>;

struct WindowResult {
    Window* window = nullptr;
    std::string error;  // set when window is null
    explicit operator bool() const { return window != nullptr; }
};

class App {
public:
    virtual ~App() = default;

    virtual const Context& context() const = 0;
    // The process's command line as started, the program path first.
    virtual const std::vector<std::string>& arguments() const = 0;

    // --- windows (main thread) ---
    // Fails with the shell's text on a bad label (letters, digits, "-", "/", ":", "_" only),
    // a label in use or an address that does not parse.
    virtual WindowResult create_window(const WindowOptions& options) = 0;
    virtual Window* window(std::string_view label) = 0;
    virtual std::vector<Window*> windows() = 0;  // in creation order

    // --- app-wide events (main thread) ---
    // To every window's page listeners of that name (and the host's own listeners).
    virtual void emit_event(const Event& event) = 0;
    // To the page listeners of one window only (and the host's own listeners).
    virtual void emit_event_to(std::string_view window_label, const Event& event) = 0;
    // Host-side listeners hear every event given to emit_event/emit_event_to, and the page's own emits.
    virtual std::uint64_t listen(std::string name, HostEventListener listener) = 0;
    virtual void unlisten(std::uint64_t id) = 0;

    // Page listeners, kept per window and dropped when that window's page reloads or navigates.
    // The page's `_<handler>` function receives {event, windowLabel, payload, id}. `about` is the
    // window the listener wants to hear about; none hears the event whatever window it is about.
    // Returns the listener's id (the page's `eventId`).
    virtual std::uint64_t add_page_listener(std::string_view window_label, std::string event,
                                            std::optional<std::string> about, std::string handler) = 0;
    virtual void remove_page_listener(std::string_view window_label, std::string_view event,
                                      std::uint64_t id) = 0;

    // --- threads ---
    // Runs a task on the worker pool (created when first used).
    virtual void spawn(std::function<void()> task) = 0;
    // A task that may take long (a folder walk): on threads of its own, so that it never holds
    // up the tasks of spawn. Any thread.
    virtual void spawn_long(std::function<void()> task) { spawn(std::move(task)); }
    // True once the application is ending: long tasks stop early. The application waits for its
    // tasks before it goes, so a task may use it until it returns. Any thread.
    virtual bool ending() const { return false; }
    // Runs a function on the main thread, in a later turn of the event loop. Any thread.
    virtual void post(std::function<void()> fn) = 0;

    // --- large bytes for a page ---
    // Bytes too large to travel inside an answer (which holds up every later answer of that
    // page) go to a file that the page reads once through the local-file origin. The file is
    // private, removed once served, after a while unread and when the program ends. Returns its
    // local-file address, or nothing when there is no such file (the bytes then go inline). Any thread.
    virtual std::optional<std::string> hand_over(std::string_view bytes) {
        (void)bytes;
        return std::nullopt;
    }

    // --- services ---
    virtual const std::map<std::string, Service>& services() const = 0;

    // --- ending ---
    // Orderly: the services' exit hooks run, then the event loop ends with `code`.
    virtual void exit(int code) = 0;
    // At once: standard output flushed, no exit hook, no close request, no page told.
    [[noreturn]] virtual void exit_now(int code) = 0;
};

// The shell's error when the application cannot be built, with where it was raised.
struct ShellError {
    std::string message;
    std::string file;
    int line = 0;
};

class RunningApp {
public:
    virtual ~RunningApp() = default;
    virtual App& app() = 0;
    // The event loop on the calling (main) thread; returns the exit code of an orderly end.
    virtual int run() = 0;
};

struct BuildResult {
    std::unique_ptr<RunningApp> app;
    std::optional<ShellError> error;
};

// The application builder, with the shell's defaults: the bridge's page script and answering,
// the built-in page modules, set-up and page-load hooks that do nothing, no window menu.
class Builder {
public:
    Builder();
    Builder& command_handler(CommandHandler handler);
    Builder& on_tray_event(TrayEventListener listener);
    Builder& on_window_event(WindowEventListener listener);
    Builder& tray(Tray tray);
    // Keyed by service.name: a repeated name replaces the earlier service.
    Builder& service(Service service);
    // Built-in module for cmd "host", keyed by `__hostModule`; a repeated name replaces.
    Builder& module(std::string name, ModuleHandler handler);

    struct Settings {
        CommandHandler command_handler;
        std::vector<TrayEventListener> tray_listeners;
        std::vector<WindowEventListener> window_listeners;
        std::optional<Tray> tray;
        std::map<std::string, Service> services;
        std::map<std::string, ModuleHandler> modules;
    };
    const Settings& settings() const { return settings_; }
    const std::map<std::string, Service>& services() const { return settings_.services; }

    // Creates the application object, sets the services up, creates the tray icon and the
    // configured windows. Nothing is shown when it fails.
    BuildResult build(Context context);

private:
    Settings settings_;
};

// Answer texts the shell itself gives.
std::string command_not_found(std::string_view name);  // "command {name} not found"

}  // namespace tolvek::shell
