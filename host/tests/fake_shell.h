/*
 * Fakes of App and Window that record instead of acting. A window writes each state change as a
 * short word to `log` and keeps its flags and size in `g`. The app owns the windows made by add(),
 * calls listeners registered under an event's name, queues posted functions for the test to run,
 * and turns exit_now into an ExitNow exception. A FakeWindow holds a reference to its FakeApp; the
 * app owns its windows, so it outlives them.
 */
#pragma once
// Recording fakes of the shell's App and Window, for testing handlers and services without Qt.
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/app.h"

namespace fake {

using namespace tolvek::shell;

// Thrown by exit_now instead of ending the process, so a test can catch it and check the code.
struct ExitNow {
    int code;
};

class FakeApp;

class FakeWindow : public Window {
public:
    FakeWindow(FakeApp& app, std::string label) : app_(app), label_(std::move(label)) {}
    App& app() override;
    const std::string& label() const override { return label_; }
    std::string url() const override { return "tolvek://localhost/index.html"; }
    // The comma operator lets the log entry and the state change share one statement. Visibility
    // is kept in g, so geometry() reports it.
    void show() override { log.push_back("show"), g.visible = true; }
    void hide() override { log.push_back("hide"), g.visible = false; }
    // minimized is kept outside g, so geometry() does not show it.
    void minimize() override { log.push_back("minimize"), minimized = true; }
    void unminimize() override { log.push_back("unminimize"), minimized = false; }
    void maximize() override { log.push_back("maximize"), g.maximized = true; }
    void unmaximize() override { log.push_back("unmaximize"), g.maximized = false; }
    void set_fullscreen(bool on) override { log.push_back(on ? "fullscreen" : "windowed"), g.fullscreen = on; }
    void set_decorated(bool on) override { log.push_back(on ? "decorated" : "undecorated"), g.decorated = on; }
    void focus() override { log.push_back("focus"); }
    bool is_visible() const override { return g.visible; }
    bool is_minimized() const override { return minimized; }
    // Title and closable change state without writing to `log`, so log comparisons never see them.
    void set_title(const std::string& t) override { title_ = t; }
    std::string title() const override { return title_; }
    void set_closable(bool c) override { closable = c; }
    bool is_closable() const override { return closable; }
    void close() override { log.push_back("close"); }
    WindowGeometry geometry() const override { return g; }
    void set_position(int x, int y) override {
        log.push_back("position " + std::to_string(x) + "," + std::to_string(y));
        g.x = x, g.y = y;
    }
    void set_size(int w, int h) override {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        g.width = w, g.height = h;
    }
    bool page_listens_for_close() const override { return false; }
    void eval(const std::string& script) override { scripts.push_back(script); }

    std::vector<std::string> log, scripts;
    // Starts at the origin with a size of 800x600.
    WindowGeometry g{0, 0, 800, 600};
    bool minimized = false, closable = true;

private:
    FakeApp& app_;
    std::string label_, title_;
};

class FakeApp : public App {
public:
    // Only the identifier is set, to a value with dots; the rest of the Context keeps its
    // defaults.
    FakeApp() { ctx.config.identifier = "org.tolvek.test"; }
    // Windows are kept in insertion order. window() returns the first one with a matching label,
    // so a duplicate label hides any later window.
    FakeWindow& add(std::string label) {
        owned.push_back(std::make_unique<FakeWindow>(*this, std::move(label)));
        return *owned.back();
    }
    const Context& context() const override { return ctx; }
    const std::vector<std::string>& arguments() const override { return args; }
    // Always fails with a null window and a message.
    WindowResult create_window(const WindowOptions&) override { return {nullptr, "not in the fake"}; }
    Window* window(std::string_view label) override {
        for (auto& w : owned)
            if (w->label() == label) return w.get();
        return nullptr;
    }
    std::vector<Window*> windows() override {
        std::vector<Window*> out;
        for (auto& w : owned) out.push_back(w.get());
        return out;
    }
    // Each event is stored first. Then every listener whose name equals the event's is called
    // synchronously, in ascending id order.
    void emit_event(const Event& e) override {
        emitted.push_back(e);
        for (auto& [id, l] : listeners)
            if (l.first == e.name) l.second(*this, e);
    }
    // The target label is ignored, so this behaves as a broadcast and reaches every listener.
    void emit_event_to(std::string_view, const Event& e) override { emit_event(e); }
    // Ids start at 1 and share a counter with add_page_listener, so two registrations never get
    // the same id.
    std::uint64_t listen(std::string name, HostEventListener l) override {
        listeners[++next_id] = {std::move(name), std::move(l)};
        return next_id;
    }
    void unlisten(std::uint64_t id) override { listeners.erase(id); }
    std::uint64_t add_page_listener(std::string_view, std::string, std::optional<std::string>, std::string) override {
        return ++next_id;
    }
    void remove_page_listener(std::string_view, std::string_view, std::uint64_t) override {}
    void spawn(std::function<void()> task) override { task(); }
    // Posted functions wait in the deque until the test takes and runs them.
    void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
    const std::map<std::string, Service>& services() const override { return svc; }
    // Only records the code; nothing stops running.
    void exit(int code) override { exits.push_back(code); }
    [[noreturn]] void exit_now(int code) override { throw ExitNow{code}; }

    // Emits an event as a page would.
    void page_emits(std::string name) { emit_event(Event{std::move(name), std::nullopt, nullptr}); }

    Context ctx;
    std::vector<std::string> args{"/usr/bin/tolvek"};
    std::vector<std::unique_ptr<FakeWindow>> owned;
    std::vector<Event> emitted;
    std::map<std::uint64_t, std::pair<std::string, HostEventListener>> listeners;
    std::deque<std::function<void()>> posted;
    std::map<std::string, Service> svc;
    std::vector<int> exits;
    std::uint64_t next_id = 0;
};

inline App& FakeWindow::app() { return app_; }

}  // namespace fake
