/*
 * Stands in for the App in service tests; its window lookups always come back empty, and only
 * events and create_window requests are kept. make_call builds a Call whose responder writes into
 * a shared Outcome, and wait_for turns the Qt loop until that Outcome is marked answered, which is
 * how tests await asynchronous modules. qt_app supplies the QCoreApplication that post and
 * wait_for run on.
 */
#pragma once
// A stand-in application for unit tests of services and modules: records events and windows,
// runs tasks at once on the calling thread and posted functions in the next event-loop turn.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/app.h"

namespace tolvek::test {

struct Recorded {
    std::string window;
    shell::Event event;
};

class FakeApp : public shell::App {
public:
    // Only product_name is set; the rest of the Context keeps its defaults.
    FakeApp() { context_.config.product_name = "Tolvek"; }
    const shell::Context& context() const override { return context_; }
    const std::vector<std::string>& arguments() const override { return args_; }
    // The options are kept in `created`, but the default WindowResult means no window exists
    // afterwards.
    shell::WindowResult create_window(const shell::WindowOptions& o) override {
        created.push_back(o);
        return {};
    }
    shell::Window* window(std::string_view) override { return nullptr; }
    std::vector<shell::Window*> windows() override { return {}; }
    // A broadcast is recorded with an empty label; emit_event_to keeps its target label.
    void emit_event(const shell::Event& e) override { record("", e); }
    void emit_event_to(std::string_view label, const shell::Event& e) override { record(std::string(label), e); }
    std::uint64_t listen(std::string, shell::HostEventListener) override { return 0; }
    void unlisten(std::uint64_t) override {}
    std::uint64_t add_page_listener(std::string_view, std::string, std::optional<std::string>, std::string) override {
        return 0;
    }
    void remove_page_listener(std::string_view, std::string_view, std::uint64_t) override {}
    // The task runs synchronously, so work a service hands off has finished before spawn returns.
    void spawn(std::function<void()> task) override { task(); }
    // A zero-delay single shot on qApp, so fn runs only when the loop is next turned (for example
    // by wait_for) and needs an existing QCoreApplication.
    void post(std::function<void()> fn) override { QTimer::singleShot(0, qApp, std::move(fn)); }
    const std::map<std::string, shell::Service>& services() const override { return services_; }
    void exit(int code) override { exit_code = code; }
    // std::_Exit ends the process at once, with no destructors or atexit handlers.
    [[noreturn]] void exit_now(int code) override { std::_Exit(code); }

    // Returns a copy taken under the mutex, so the caller can read it while record keeps
    // appending.
    std::vector<Recorded> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<shell::WindowOptions> created;
    std::optional<int> exit_code;
    shell::Context context_;

private:
    void record(std::string label, const shell::Event& e) {
        std::lock_guard lock(mutex_);
        events_.push_back({std::move(label), e});
    }
    std::vector<std::string> args_{"tolvek"};
    std::map<std::string, shell::Service> services_;
    std::mutex mutex_;
    std::vector<Recorded> events_;
};

// The answer of one call, filled in by its responder.
struct Outcome {
    // Set last by the responder, after ok and value, and the flag wait_for polls.
    bool answered = false;
    bool ok = false;
    shell::Json value;
};

// out is captured by shared pointer, so the Outcome stays alive as long as the responder does.
inline shell::Call make_call(std::string cmd, shell::Json args, std::shared_ptr<Outcome> out, std::string window = "main") {
    shell::Call call;
    call.cmd = std::move(cmd);
    call.args = std::move(args);
    call.window_label = std::move(window);
    call.responder = shell::Responder([out](bool ok, shell::Json v) {
        out->ok = ok;
        out->value = std::move(v);
        out->answered = true;
    });
    return call;
}

// Runs the event loop until the call has its answer (with a cap so a broken test ends).
inline void wait_for(const Outcome& out) {
    // A 60-second limit on the wait; when it passes, answered stays false for the test to see.
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!out.answered && std::chrono::steady_clock::now() < cap)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// argc and argv are static because QCoreApplication keeps references to them for its whole life.
// An instance made elsewhere is reused; one made here is never deleted.
inline QCoreApplication& qt_app() {
    static int argc = 1;
    static char name[] = "tolvek_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

}  // namespace tolvek::test
