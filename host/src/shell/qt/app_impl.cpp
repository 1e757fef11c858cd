#include "shell/qt/app_impl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "shell/qt/network.h"
#include "shell/qt/schemes.h"
#include "shell/qt/support.h"

namespace tolvek::shell::qt {

namespace {

std::atomic<AppImpl*> g_instance{nullptr};

// How long a handed file waits for its page to read it.
constexpr int kHandedFileLifeMs = 120000;
// After the last call window: time for the engine to take down what the call started.
constexpr int kAfterCallsTrimMs = 10000;

WorkerPool::Options worker_options() {
    // At least a few workers even on a small machine: a slow file operation must not make the
    // page wait for its next answer. A worker sleeps as soon as it runs out of work: one that
    // stayed awake for the next call of a burst took the processor that the page and the event
    // loop needed for the answer, and made the round trips twice as slow on two cores.
    WorkerPool::Options o;
    o.max_threads = static_cast<std::size_t>(std::max(4, QThread::idealThreadCount()));
    o.name = "tolvek-worker";
    return o;
}

// Walks share two threads of their own.
WorkerPool::Options walker_options() {
    WorkerPool::Options o;
    o.max_threads = 2;
    o.name = "tolvek-walker";
    return o;
}

bool valid_label_char(QChar c) {
    return c.isLetterOrNumber() || c == '-' || c == '/' || c == ':' || c == '_';
}

// Switches of the engine itself, read when its first profile is made; those the environment
// already gives come later and win.
void add_engine_switches() {
    // The audio service process, started by the first sound or call, ends once it has been idle a
    // while, instead of staying for the rest of the program's life.
    QByteArray flags = QByteArrayLiteral("--audio-service-quit-timeout-ms=5000");
    const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!given.isEmpty()) flags += ' ' + given;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace

AppImpl* AppImpl::instance() { return g_instance.load(); }

AppImpl::AppImpl(const Builder& b, Context context, std::vector<std::string> arguments)
    : settings_(b.settings()),
      context_(std::move(context)),
      arguments_(std::move(arguments)),
      workers_(worker_options()),
      long_workers_(walker_options()) {
    g_instance = this;
}

AppImpl::~AppImpl() {
    // First what may still call back into the application: running requests and workers.
    ending_ = true;
    end_network();
    workers_.wait_for_done();
    long_workers_.wait_for_done();
    if (handed_) handed_->clear();
    g_instance = nullptr;
    for (WebWindow* w : windows_) delete w;
    windows_.clear();
}

std::optional<ShellError> AppImpl::start() {
    QApplication::setQuitOnLastWindowClosed(false);
    if (!context_.web_files) return ShellError{"no web-file table was given", __FILE__, __LINE__};

    QFile channel_js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channel_js.open(QIODevice::ReadOnly)) return ShellError{"the web channel script is missing", __FILE__, __LINE__};
    qwebchannel_js_ = QString::fromUtf8(channel_js.readAll());

    for (auto& [name, service] : settings_.services) {
        if (service.setup) service.setup(*this);
    }

    // Only now the web engine: a second start hands over during the services' set-up and ends
    // without ever starting it (its processes, its profile on disk).
    add_engine_switches();
    // One named profile: local storage and IndexedDB persist across runs and every window shares them.
    profile_ = new QWebEngineProfile(QStringLiteral("Tolvek"), this);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    profile_->setPersistentStoragePath(data + QStringLiteral("/webview"));
    profile_->setCachePath(cache + QStringLiteral("/webview"));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile_->installUrlSchemeHandler(QByteArray::fromStdString(scheme_of(context_.config.app_origin)),
                                      new AppSchemeHandler(*context_.web_files, context_.config.app_origin,
                                                           context_.config.call_frame_origin, profile_));
    // Large answers for the pages wait there to be read; what a killed run left goes now.
    handed_ = std::make_shared<HandedFiles>(cache + QStringLiteral("/answers"));
    handed_->clear();
    profile_->installUrlSchemeHandler(
        QByteArray::fromStdString(scheme_of(context_.config.file_origin)),
        new FileSchemeHandler(context_.config.file_origin, context_.config.app_origin, handed_, profile_));

    for (const ProfileHook& hook : profile_hooks()) hook(*profile_);

    for (const config::WindowConfig& wc : context_.config.windows) {
        WindowOptions o;
        o.label = wc.label;
        o.url = wc.url;
        o.title = wc.title;
        o.width = wc.width;
        o.height = wc.height;
        o.min_width = wc.min_width;
        o.min_height = wc.min_height;
        o.resizable = wc.resizable;
        o.closable = wc.closable;
        o.visible = wc.visible;
        o.focused = wc.focused;
        o.decorated = wc.decorated;
        o.maximized = wc.maximized;
        o.fullscreen = wc.fullscreen;
        o.file_drop_enabled = wc.fileDropEnabled;
        WindowResult r = create_window(o);
        if (!r) return ShellError{"the window `" + wc.label + "` could not be created: " + r.error, __FILE__, __LINE__};
    }

    // The tray comes last, so that a failed build shows nothing at all.
    create_tray();

    return std::nullopt;
}

WindowResult AppImpl::create_window(const WindowOptions& o) {
    const QString label = QString::fromStdString(o.label);
    if (label.isEmpty() || !std::all_of(label.begin(), label.end(), valid_label_char)) {
        return {nullptr, "window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`"};
    }
    if (window(o.label)) return {nullptr, "a window with label `" + o.label + "` already exists"};
    QUrl url(QString::fromStdString(o.url), QUrl::StrictMode);
    if (url.isRelative()) {
        const QUrl base(QString::fromStdString(context_.config.app_origin + "/"));
        url = base.resolved(url);
    }
    if (!url.isValid() || url.scheme().isEmpty()) return {nullptr, "invalid window address: " + o.url};
    // Lets a test make the web view impossible to create, to check the fatal start-up path; a
    // release build has no such switch.
    if (context_.config.debug && qEnvironmentVariableIsSet("TOLVEK_SHELL_FAIL_WEBVIEW")) return {nullptr, "the web view could not be created"};

    // The new page gets the metadata with its own label from the start; only the others are
    // rewritten, so no page's scripts change while its first document loads.
    creating_ = o.label;
    const WindowRights rights = rights_for(context_.config.app_origin, origin_of(url), url.path().toStdString());
    auto* w = new WebWindow(*this, o, url, rights);
    creating_.reset();
    windows_.push_back(w);
    refresh_metadata(w);
    return {w, {}};
}

Window* AppImpl::window(std::string_view label) {
    for (WebWindow* w : windows_) {
        if (w->label() == label) return w;
    }
    return nullptr;
}

std::vector<Window*> AppImpl::windows() { return {windows_.begin(), windows_.end()}; }

// --- window events ---------------------------------------------------------------------------

void AppImpl::on_window_event(WebWindow& window, WindowEvent& event) {
    for (auto& l : settings_.window_listeners) l(window, event);
}

void AppImpl::on_close_requested(WebWindow& window) {
    WindowEvent e{WindowEvent::Kind::CloseRequested};
    on_window_event(window, e);
    if (window.page_listens_for_close()) {
        // The page decides: it closes the window itself when it wants to.
        emit_event_to(window.label(), Event{"host://close-requested", window.label(), nullptr});
        return;
    }
    if (e.close_vetoed || !window.is_closable()) return;
    window.close();
}

bool AppImpl::is_main(const WebWindow& window) const {
    return !context_.config.windows.empty() && window.label() == context_.config.windows.front().label;
}

void AppImpl::on_page_died(WebWindow& window) {
    std::fprintf(stderr, "the page of window %s ended unexpectedly\n", window.label().c_str());
    // Its listeners went with it: a close request must not wait for them.
    page_listeners_.erase(window.label());
    if (!is_main(window)) return;
    // The main window comes back with a fresh page of the application.
    QPointer<WebWindow> w(&window);
    QTimer::singleShot(0, this, [w] {
        if (w) w->page()->triggerAction(QWebEnginePage::Reload);
    });
}

void AppImpl::on_page_remade(WebWindow& window) { page_listeners_.erase(window.label()); }

void AppImpl::on_destroyed(WebWindow& window) {
    std::erase(windows_, &window);
    WindowEvent e{WindowEvent::Kind::Destroyed};
    on_window_event(window, e);
    page_listeners_.erase(window.label());
    window.QWebEngineView::hide();
    const bool call = window.rights() == WindowRights::Call;
    window.deleteLater();
    refresh_metadata();
    if (windows_.empty()) exit(0);
    if (call) release_after_calls();
}

void AppImpl::release_after_calls() {
#if defined(__GLIBC__)
    // A call's media stack leaves tens of megabytes freed inside the allocator, which keeps them
    // for the rest of the program's life unless asked to give them back.
    QTimer::singleShot(kAfterCallsTrimMs, this, [this] {
        for (WebWindow* w : windows_)
            if (w->rights() == WindowRights::Call) return;
        malloc_trim(0);
    });
#endif
}

// --- threads and ending ---------------------------------------------------------------------

void AppImpl::spawn(std::function<void()> task) {
    if (!ending_) workers_.start(std::move(task));
}
void AppImpl::spawn_long(std::function<void()> task) {
    if (!ending_) long_workers_.start(std::move(task));
}

void AppImpl::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

std::optional<std::string> AppImpl::hand_over(std::string_view bytes) {
    const std::shared_ptr<HandedFiles> handed = handed_;
    if (!handed || ending_) return std::nullopt;
    std::string path = handed->add(bytes);
    if (path.empty()) return std::nullopt;
    // A page that went away meanwhile never reads it.
    post([this, handed, path] { QTimer::singleShot(kHandedFileLifeMs, this, [handed, path] { handed->drop(path); }); });
    return context_.config.file_origin + "/" + QUrl::toPercentEncoding(QString::fromStdString(path)).toStdString();
}

void AppImpl::exit(int code) {
    if (exiting_) return;
    exit_hooks();
    QCoreApplication::exit(code);
}

void AppImpl::exit_now(int code) {
    if (handed_) handed_->clear();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void AppImpl::exit_hooks() {
    exiting_ = true;
    // The exit hooks save where the windows are: take in the moves and resizes the window system
    // has reported but the event queue has not delivered yet.
    QGuiApplication::sync();
    for (auto& [name, service] : settings_.services) {
        if (service.on_exit) service.on_exit(*this);
    }
}

int AppImpl::run() {
    const int code = QCoreApplication::exec();
    if (!exiting_) exit_hooks();
    return code;
}

}  // namespace tolvek::shell::qt
