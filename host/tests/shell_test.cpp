// The shell on a real Qt WebEngine, in process (offscreen): page listeners and events, window
// metadata, close requests, answers from worker threads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QEventLoop>
#include <QWidget>
#include <cstdlib>
#include <thread>
#include <future>
#include <atomic>
#include <QElapsedTimer>
#include <QThread>

#include "config.h"
#include "shell/app.h"
#include "shell/qt/hooks.h"

namespace tolvek::web_files::generated {
// The pages that the test windows load come from this table, which Harness passes to the shell
// context at build time.
extern const Table fixture_table;
}

using namespace tolvek;
using shell::Json;

namespace {

// Builds one app with a "Probe" module and a window-event recorder. Tests then drive pages through
// it and block on results by spinning the Qt event loop, which lets the callbacks fill probes and
// window_events.
struct Harness {
    std::vector<Json> probes;  // what pages sent to the module "Probe"
    // Window label and event kind in arrival order; wait_loaded counts PageLoaded entries here, so
    // each reload adds another one.
    std::vector<std::pair<std::string, shell::WindowEvent::Kind>> window_events;
    std::unique_ptr<shell::RunningApp> running;
    // Points into `running` and stays valid only while `running` holds the app.
    shell::App* app = nullptr;

    // The caller may pass a builder that already holds modules, services or event handlers; Probe
    // and the event recorder are added to it before build.
    explicit Harness(shell::Builder builder = {}) {
        // These are set before build creates the application and engine, so that they run without
        // a sandbox, a GPU or a display.
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-first-run --disable-background-networking", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The pid keeps the data and cache folders of parallel test processes apart.
        const std::string home = testing::TempDir() + "shell-test-" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        // Stores the page's message and answers with the new count, so the first message resolves
        // with 1 and the second with 2.
        builder.module("Probe", [this](shell::App&, shell::Call call) {
            probes.push_back(call.args["message"]);
            call.resolve(probes.size());
        });
        builder.on_window_event([this](shell::Window& w, shell::WindowEvent& e) {
            window_events.emplace_back(w.label(), e.kind);
        });
        shell::Context context{config::embedded(), &web_files::generated::fixture_table};
        shell::BuildResult built = builder.build(std::move(context));
        // A failed build is reported as a test failure carrying the builder's error message.
        if (!built.app) ADD_FAILURE() << built.error->message;
        running = std::move(built.app);
        app = &running->app();
    }

    // Waits up to 50 ms per round for events until pred holds; there is no time limit, so a
    // condition that never comes true blocks the test.
    template <class Pred>
    void wait_for(Pred pred) {
        while (!pred()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Counts every PageLoaded for the label since startup, so times = 2 after a reload waits for
    // the reloaded document.
    void wait_loaded(const std::string& label, size_t times = 1) {
        wait_for([&] {
            return std::count(window_events.begin(), window_events.end(),
                              std::pair{label, shell::WindowEvent::Kind::PageLoaded}) >= static_cast<long>(times);
        });
    }
    // Runs script in a page and waits for the Probe message it sends.
    Json probe(const std::string& label, const std::string& expression) {
        // Only a message newer than this count ends the wait, so older probes can't satisfy it.
        const size_t before = probes.size();
        // The expression goes unquoted into an object literal, so it must be JavaScript;
        // "'reloaded'" sends a string, and "window.__HOST_METADATA__" sends that object.
        app->window(label)->eval("__HOST_IPC__({cmd:'host', __hostModule:'Probe', message:" + expression + "})");
        wait_for([&] { return probes.size() > before; });
        return probes.back();
    }
    // A page function `_<name>` that forwards what it gets to Probe.
    void forwarder(const std::string& label, const std::string& name) {
        // add_page_listener's last argument names this handler, so an event delivered to the page
        // reaches Probe as {via: name, e: event}.
        app->window(label)->eval("window._" + name + " = function (e) { __HOST_IPC__({cmd:'host', __hostModule:'Probe', message:{via:'" +
                                 name + "', e:e}}); };");
    }
};

// Builds the same shape as the __windows metadata; labels({"main"}) gives [{"label":"main"}].
Json labels(std::initializer_list<const char*> names) {
    Json a = Json::array();
    for (const char* n : names) a.push_back({{"label", n}});
    return a;
}

// One application object per process: ctest runs every case in a process of its own.
#define ONE_APP_PER_PROCESS() \
    if (QCoreApplication::instance()) GTEST_SKIP() << "run this case on its own (ctest does)"

}  // namespace

TEST(Shell, WindowsEventsAndCloseRequests) {
    ONE_APP_PER_PROCESS();
    Harness h;
    h.wait_loaded("main");
    // At startup the only window is main, and it sees itself as the current window.
    EXPECT_EQ(h.probe("main", "window.__HOST_METADATA__"), Json({{"__windows", labels({"main"})}, {"__currentWindow", {{"label", "main"}}}}));

    // window labels: characters and uniqueness
    EXPECT_FALSE(h.app->create_window({.label = "main"}));
    // A label with a space is rejected, as are the empty label and the duplicate "main" above.
    EXPECT_FALSE(h.app->create_window({.label = "bad label"}));
    EXPECT_FALSE(h.app->create_window({.label = ""}));
    // Colons, non-ASCII letters, hyphens, slashes and underscores are all accepted in a label.
    auto call = h.app->create_window({.label = "room:Ок-1/2_x", .url = "index.html", .title = "call"});
    ASSERT_TRUE(call);
    const std::string room = "room:Ок-1/2_x";
    h.wait_loaded(room);
    // Once the new window has loaded, main's metadata lists both windows in creation order.
    EXPECT_EQ(h.probe("main", "window.__HOST_METADATA__.__windows"), labels({"main", "room:Ок-1/2_x"}));
    EXPECT_EQ(h.probe(room, "window.__HOST_METADATA__.__currentWindow"), Json({{"label", room}}));

    // events: app-wide ones reach every listening page, targeted ones only their window
    h.forwarder("main", "11");
    // Each window gets its own handler name (_11 in main, _22 in the room), so every heard event
    // shows which page received it.
    h.forwarder(room, "22");
    // The main listener has no target filter, but the room listener only takes events aimed at the
    // room; main_id is kept for removal below.
    const auto main_id = h.app->add_page_listener("main", "ping", std::nullopt, "11");
    h.app->add_page_listener(room, "ping", room, "22");
    // n=1 goes only to the room window, n=2 goes to every window, and n=3 targets "main", so the
    // room's filtered listener skips it while main's unfiltered one hears it.
    h.app->emit_event_to(room, {"ping", std::nullopt, Json{{"n", 1}}});
    h.app->emit_event({"ping", std::nullopt, Json{{"n", 2}}});
    h.app->emit_event({"ping", std::string("main"), Json{{"n", 3}}});
    // The first three probes were the metadata checks above, so seven probes means four event
    // deliveries.
    h.wait_for([&] { return h.probes.size() >= 7; });
    std::vector<std::pair<std::string, int>> heard;
    // Index 3 skips those metadata answers.
    for (size_t i = 3; i < h.probes.size(); ++i) heard.emplace_back(h.probes[i]["via"], h.probes[i]["e"]["payload"]["n"]);
    // Sorting makes the check independent of the order in which the two windows delivered.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"11", 2}, {"11", 3}, {"22", 1}, {"22", 2}}));
    EXPECT_TRUE(h.probes[3]["e"]["id"].is_number());
    // Only main's listener is removed; the room's ping listener stays registered.
    h.app->remove_page_listener("main", "ping", main_id);

    // a window without its close box ignores close requests until the box is back
    h.app->window(room)->set_closable(false);
    // set_closable(false) is read back before the close attempt.
    EXPECT_FALSE(h.app->window(room)->is_closable());
    EXPECT_TRUE(h.app->window(room)->is_visible()) << "changing the close box keeps the window on screen";
    // close() on the widget raises a close request the same way the window system would.
    dynamic_cast<QWidget*>(h.app->window(room))->close();
    // Pending events run once, so a window that would have gone is gone before the check.
    QCoreApplication::processEvents();
    ASSERT_NE(h.app->window(room), nullptr);
    // The close box is restored, so the next close request goes to the page.
    h.app->window(room)->set_closable(true);

    // a page that listens for its close request decides; the host only raises the event
    h.forwarder(room, "33");
    // Handler 33 gets the close request only in the room window, because the listener targets the
    // room.
    h.app->add_page_listener(room, "host://close-requested", room, "33");
    ASSERT_TRUE(h.app->window(room)->page_listens_for_close());
    const size_t before = h.probes.size();
    // With a listening page the close becomes an event sent to the page, and the window survives.
    dynamic_cast<QWidget*>(h.app->window(room))->close();
    h.wait_for([&] { return h.probes.size() > before; });
    EXPECT_EQ(h.probes.back()["e"]["event"], "host://close-requested");
    EXPECT_EQ(h.probes.back()["e"]["windowLabel"], room);
    ASSERT_NE(h.app->window(room), nullptr);

    // a reload drops the page's listeners: the next close request closes the window
    h.app->window(room)->eval("location.reload()");
    // Two PageLoaded events mean the reloaded document has finished loading, not the first one.
    h.wait_loaded(room, 2);
    h.probe(room, "'reloaded'");  // the new document's notice has been handled before this
    // The new document registered no listeners, so the host handles the next close itself.
    EXPECT_FALSE(h.app->window(room)->page_listens_for_close());
    dynamic_cast<QWidget*>(h.app->window(room))->close();
    // Here the close really destroys the window, and it is no longer found by its label.
    h.wait_for([&] { return h.app->window(room) == nullptr; });
    EXPECT_EQ(h.probe("main", "window.__HOST_METADATA__.__windows"), labels({"main"}));
    // Destroying the window also raised a Destroyed event through the builder's handler.
    EXPECT_NE(std::find(h.window_events.begin(), h.window_events.end(), std::pair{room, shell::WindowEvent::Kind::Destroyed}),
              h.window_events.end());
}

TEST(Shell, AnswersFromWorkerThreadsAndDroppedCallsAndServices) {
    ONE_APP_PER_PROCESS();
    // Records which set-up and exit hooks ran, and in what order, for the check at the end.
    std::vector<std::string> hooks;
    shell::Builder b;
    // A repeated service name replaces the earlier service: its set-up, operations and exit hook.
    b.service({"echo", [&](shell::App&) { hooks.push_back("setup 1"); },
               [](shell::App&, const std::string&, shell::Call call) { call.resolve("first"); },
               [&](shell::App&) { hooks.push_back("exit 1"); }});
    // A service with no set-up, operation handler or exit hook; the page's call to it is answered
    // "plugin quiet not found".
    b.service({"quiet", {}, {}, {}});
    b.service({"echo", [&](shell::App&) { hooks.push_back("setup 2"); },
               [](shell::App&, const std::string& op, shell::Call call) {
                   // Replies with the operation after '|', the "text" argument or "", and the
                   // calling window's label.
                   call.resolve(Json{{"op", op}, {"text", call.args.value("text", "")}, {"from", call.window_label}});
               },
               [&](shell::App&) { hooks.push_back("exit 2"); }});
    // Three registrations under two distinct names leave two services.
    ASSERT_EQ(b.services().size(), 2u);
    b.module("Async", [](shell::App& app, shell::Call call) {
        const std::string how = call.args["message"]["how"];
        if (how == "worker") {
            // The call is captured by value and resolved from a worker thread, not from the
            // handler that received it.
            app.spawn([call] {
                call.resolve(Json{{"thread", "worker"}});
                call.resolve("a second answer is ignored");
            });
        } else if (how == "drop") {
            // a handler that forgets its call: the page still hears about it
        } else {
            // The exception's message becomes the page's error value, here "bad input: boom".
            throw std::runtime_error("bad input: " + how);
        }
    });
    Harness h(std::move(b));
    h.wait_loaded("main");
    // Each request picks a random callback id a and error id a+1, and the host answers by calling
    // window._a or window._b. Promise.all then sends the six results to Probe in request order;
    // "plugin:echo" with no '|' reaches echo with an empty operation.
    h.app->window("main")->eval(R"JS(
      window.ask = function (how) {
        return new Promise(function (resolve) {
          var a = Math.floor(Math.random() * 1e9), b = a + 1;
          window['_' + a] = function (v) { resolve({ ok: v }); };
          window['_' + b] = function (e) { resolve({ error: e }); };
          __HOST_IPC__({ cmd: 'host', __hostModule: 'Async', message: { how: how }, callback: a, error: b });
        });
      };
      window.plugin = function (cmd, args) {
        return new Promise(function (resolve) {
          var a = Math.floor(Math.random() * 1e9), b = a + 1;
          window['_' + a] = function (v) { resolve({ ok: v }); };
          window['_' + b] = function (e) { resolve({ error: e }); };
          __HOST_IPC__(Object.assign({ cmd: cmd, callback: a, error: b }, args));
        });
      };
      Promise.all([ask('worker'), ask('drop'), ask('boom'),
                   plugin('plugin:echo|shout', { text: 'hi' }), plugin('plugin:quiet|x', {}), plugin('plugin:echo', {})])
        .then(function (r) { __HOST_IPC__({ cmd: 'host', __hostModule: 'Probe', message: r }); });
    )JS");
    h.wait_for([&] { return !h.probes.empty(); });
    // The expected answers, in request order: the worker's result, the error for the dropped call,
    // the thrown message, echo's reply, the missing quiet handler and echo with an empty
    // operation.
    EXPECT_EQ(h.probes[0], Json::parse(R"([
      {"ok":{"thread":"worker"}},
      {"error":"the call was dropped without an answer"},
      {"error":"bad input: boom"},
      {"ok":{"op":"shout","text":"hi","from":"main"}},
      {"error":"plugin quiet not found"},
      {"ok":{"op":"","text":"","from":"main"}}
    ])"));

    // Long tasks (folder walks), however many, never keep the other tasks from a worker.
    std::promise<void> release;
    // A shared future lets every long task hold its own copy and wait on the one release.
    std::shared_future<void> long_may_end = release.get_future().share();
    // More long tasks than the machine's ideal thread count, so any worker pool shared with short
    // tasks would be full.
    for (int i = 0; i < QThread::idealThreadCount() + 2; ++i) h.app->spawn_long([long_may_end] { long_may_end.wait(); });
    std::atomic<bool> quick{false};
    // The flag is atomic because a worker sets it while this thread reads it.
    h.app->spawn([&quick] { quick = true; });
    QElapsedTimer waited;
    waited.start();
    while (!quick && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(quick) << "a short task waited behind the long ones";
    // The long tasks are released before exit so that they can finish.
    release.set_value();
    h.app->exit(0);
    // Only the replacing echo service's hooks ran; the first echo's set-up and exit never did.
    EXPECT_EQ(hooks, (std::vector<std::string>{"setup 2", "exit 2"}));
}

TEST(Shell, NativeFileDropsOnlyWhereEnabledAndPageHooks) {
    ONE_APP_PER_PROCESS();
    int profiles = 0;
    std::vector<std::string> pages;
    // Both hooks are registered before Harness builds the app; the profile hook fires once, and
    // the page hook fires once per window in creation order.
    shell::qt::add_profile_hook([&](QWebEngineProfile&) { ++profiles; });
    shell::qt::add_page_hook([&](QWebEnginePage&, shell::Window& w) { pages.push_back(w.label()); });
    std::vector<std::vector<std::string>> drops;
    shell::Builder b;
    b.on_window_event([&](shell::Window& w, shell::WindowEvent& e) {
        if (e.kind == shell::WindowEvent::Kind::FileDrop) drops.push_back(e.paths);
    });
    Harness h(std::move(b));
    h.wait_loaded("main");
    // Only this window enables native file drops.
    auto dropped = h.app->create_window({.label = "dropper", .file_drop_enabled = true});
    ASSERT_TRUE(dropped);
    h.wait_loaded("dropper");
    // the engine's own child widget is where the window system delivers drops
    auto* view = dynamic_cast<QWidget*>(dropped.window);
    // Falls back to the first child widget when the view has no focus proxy.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view->findChild<QWidget*>();
    ASSERT_NE(target, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c.png")});
    // The enter event must be accepted, or the window system would not deliver the drop that
    // follows.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The file URLs come back as local paths, with the space in "a b.txt" kept.
    EXPECT_EQ(drops, (std::vector<std::vector<std::string>>{{"/tmp/a b.txt", "/tmp/c.png"}}));
    EXPECT_EQ(profiles, 1);
    EXPECT_EQ(pages, (std::vector<std::string>{"main", "dropper"}));
    EXPECT_NE(shell::qt::shared_profile(), nullptr);
}
