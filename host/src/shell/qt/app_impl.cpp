#include "shell/qt/app_impl.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bridge_message.h"
#include "shell/qt/hooks.h"
#include "shell/qt/network.h"
#include "shell/qt/schemes.h"

namespace tolvek::shell::qt {

namespace {

std::atomic<AppImpl*> g_instance{nullptr};

std::vector<ProfileHook>& profile_hooks() {
    static std::vector<ProfileHook> hooks;
    return hooks;
}
std::vector<PageHook>& page_hooks() {
    static std::vector<PageHook> hooks;
    return hooks;
}

constexpr char kBridgeScriptName[] = "tolvek-bridge";
// How long a mapped window must stay where it was put before the window manager counts as done,
// and how often it is put back at most (a window manager that insists wins in the end).
constexpr int kSettleMs = 1500;
constexpr int kMaxReapplied = 30;
constexpr char kMetadataScriptName[] = "tolvek-metadata";

QIcon icon_from(const config::Image& img) {
    QImage image(img.rgba.data(), img.width, img.height, img.width * 4, QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// Ids are put into script text: only plain tokens are accepted.
std::string callback_id(const Json& v) {
    std::string s;
    if (v.is_number_unsigned()) s = std::to_string(v.get<std::uint64_t>());
    else if (v.is_number_integer()) s = std::to_string(v.get<std::int64_t>());
    else if (v.is_string()) s = v.get<std::string>();
    else return {};
    if (s.empty() || s.size() > 64) return {};
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return {};
    }
    for (char& c : s) {
        if (c == '-') c = '_';
    }
    return s;
}

bool valid_label_char(QChar c) {
    return c.isLetterOrNumber() || c == '-' || c == '/' || c == ':' || c == '_';
}

QWebEngineScript make_script(const char* name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    return script;
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

void add_profile_hook(ProfileHook hook) { profile_hooks().push_back(std::move(hook)); }
void add_page_hook(PageHook hook) { page_hooks().push_back(std::move(hook)); }
App* shared_app() { return AppImpl::instance(); }
QWebEngineProfile* shared_profile() {
    AppImpl* app = AppImpl::instance();
    return app ? app->profile() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bridge object

BridgeObject::BridgeObject(AppImpl& app, WebWindow& window) : QObject(&window), app_(app), window_(window) {}

void BridgeObject::post(const QString& message) { app_.on_message(window_, message); }

// ---------------------------------------------------------------------------------------------
// Windows

WebWindow::WebWindow(AppImpl& app, const WindowOptions& o, QUrl url)
    : app_(app), label_(o.label), closable_(o.closable), file_drop_enabled_(o.file_drop_enabled) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { held_.reset(); });
    auto* page = new QWebEnginePage(app.profile(), this);
    setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    channel_ = new QWebChannel(page);
    channel_->registerObject(QStringLiteral("host"), new BridgeObject(app, *this));
    page->setWebChannel(channel_, QWebEngineScript::MainWorld);
    page->scripts().insert(make_script(kBridgeScriptName, app.bridge_script(label_)));
    page->scripts().insert(make_script(kMetadataScriptName, app.metadata_script(label_)));

    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        WindowEvent e{WindowEvent::Kind::PageLoaded};
        e.load_ok = ok;
        app_.on_window_event(*this, e);
    });
    // A page's own window.close(): the same as Window.manage "close" (main only hides).
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] { close(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus) app_.on_page_died(*this);
            });
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        set_fullscreen(request.toggleOn());
    });

    setWindowTitle(QString::fromStdString(o.title));
    setWindowIcon(icon_from(config::window_icon()));
    resize(o.width > 0 ? o.width : 800, o.height > 0 ? o.height : 600);
    if (o.min_width > 0 || o.min_height > 0) setMinimumSize(o.min_width, o.min_height);
    if (!o.resizable) setFixedSize(size());
    if (!o.decorated) setWindowFlag(Qt::FramelessWindowHint, true);
    if (!o.closable) setWindowFlag(Qt::WindowCloseButtonHint, false);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    for (const PageHook& hook : page_hooks()) hook(*page, *this);
    load(url);
    if (o.visible) {
        if (o.fullscreen) showFullScreen();
        else if (o.maximized) showMaximized();
        else QWebEngineView::show();
        if (o.focused) {
            raise();
            activateWindow();
        }
    }
}

WebWindow::~WebWindow() = default;

App& WebWindow::app() { return app_; }

std::string WebWindow::url() const { return page()->url().toString().toStdString(); }

void WebWindow::show() {
    if (isVisible()) return;
    // A hidden window comes back where it was; a minimized one stays minimized.
    QWebEngineView::show();
}

void WebWindow::hide() { QWebEngineView::hide(); }
void WebWindow::minimize() {
    if (!isVisible()) QWebEngineView::show();
    setWindowState(windowState() | Qt::WindowMinimized);
}
void WebWindow::unminimize() { setWindowState(windowState() & ~Qt::WindowMinimized); }
void WebWindow::maximize() { setWindowState((windowState() | Qt::WindowMaximized) & ~Qt::WindowMinimized); }
void WebWindow::unmaximize() { setWindowState(windowState() & ~Qt::WindowMaximized); }
void WebWindow::set_fullscreen(bool on) {
    setWindowState(on ? (windowState() | Qt::WindowFullScreen) : (windowState() & ~Qt::WindowFullScreen));
}
void WebWindow::set_decorated(bool on) { set_flag(Qt::FramelessWindowHint, !on); }
void WebWindow::focus() {
    raise();
    activateWindow();
}
bool WebWindow::is_visible() const { return isVisible(); }
bool WebWindow::is_minimized() const { return isMinimized(); }
void WebWindow::set_title(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }
std::string WebWindow::title() const { return windowTitle().toStdString(); }

void WebWindow::set_closable(bool closable) {
    if (closable_ == closable) return;
    closable_ = closable;
    set_flag(Qt::WindowCloseButtonHint, closable);
}

// Changing window flags re-creates the native window, which hides it: show it again as it was.
void WebWindow::set_flag(Qt::WindowType flag, bool on) {
    if (testAttribute(Qt::WA_WState_Created) == false || windowFlags().testFlag(flag) == on) {
        setWindowFlag(flag, on);
        return;
    }
    const bool was_visible = isVisible();
    const QRect g = QWebEngineView::geometry();
    setWindowFlag(flag, on);
    if (was_visible) {
        setGeometry(g);
        QWebEngineView::show();
    }
}

void WebWindow::close() {
    if (destroying_) return;
    // The main window is never destroyed: its page and socket keep running, so a close only
    // asks the host's handlers (which hide it), as the title bar's close does.
    if (app_.is_main(*this)) {
        WindowEvent e{WindowEvent::Kind::CloseRequested};
        app_.on_window_event(*this, e);
        if (isVisible()) QWebEngineView::hide();
        return;
    }
    destroying_ = true;
    app_.on_destroyed(*this);
}

WindowGeometry WebWindow::geometry() const {
    WindowGeometry g;
    const QRect frame = frameGeometry();
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : QWebEngineView::geometry();
    g.x = frame.x();
    g.y = frame.y();
    g.width = normal.width();
    g.height = normal.height();
    g.maximized = isMaximized();
    g.visible = isVisible();
    g.decorated = !windowFlags().testFlag(Qt::FramelessWindowHint);
    g.fullscreen = isFullScreen();
    return g;
}

// A busy window manager may map a window late and place it by its own rules when it does, or
// move it once more after the first show: the asked position is held until the window has been
// mapped and then left unmoved for a moment.
void WebWindow::set_position(int x, int y) {
    move(x, y);
    held_ = QPoint(x, y);
    reapplied_ = 0;
    if (watched_ && watched_->isExposed() && isVisible()) settle_.start();
}
void WebWindow::set_size(int width, int height) { resize(width, height); }

bool WebWindow::page_listens_for_close() const { return app_.page_listens(label_, "host://close-requested"); }

void WebWindow::eval(const std::string& script) {
    page()->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
}

void WebWindow::set_metadata_script(const QString& source) {
    auto& scripts = page()->scripts();
    for (const QWebEngineScript& s : scripts.find(kMetadataScriptName)) scripts.remove(s);
    scripts.insert(make_script(kMetadataScriptName, source));
    page()->runJavaScript(source, QWebEngineScript::MainWorld);
}

void WebWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (destroying_) return;
    app_.on_close_requested(*this);
}

void WebWindow::changeEvent(QEvent* event) {
    QWebEngineView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        WindowEvent e{isActiveWindow() ? WindowEvent::Kind::Focused : WindowEvent::Kind::Blurred};
        app_.on_window_event(*this, e);
    }
}

void WebWindow::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    WindowEvent e{WindowEvent::Kind::Resized};
    app_.on_window_event(*this, e);
}

void WebWindow::moveEvent(QMoveEvent* event) {
    QWebEngineView::moveEvent(event);
    hold_position();
    WindowEvent e{WindowEvent::Kind::Moved};
    app_.on_window_event(*this, e);
}

void WebWindow::showEvent(QShowEvent* event) {
    QWebEngineView::showEvent(event);
    // The native window exists now: its exposure says when the window manager has mapped it.
    if (QWindow* native = windowHandle(); native && native != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = native;
        native->installEventFilter(this);
    }
}

// Puts the window back where it was asked to be while the window manager still places it.
void WebWindow::hold_position() {
    if (!held_) return;
    if (frameGeometry().topLeft() != *held_ && reapplied_ < kMaxReapplied) {
        ++reapplied_;
        move(*held_);
    }
    if (watched_ && watched_->isExposed()) settle_.start();
}


// The engine takes drops in its own child widget; with native file dropping on, the shell takes
// file drops there first and the page never sees them.
void WebWindow::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool WebWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_.data()) {
        if (event->type() == QEvent::Expose && watched_->isExposed()) hold_position();
        return QWebEngineView::eventFilter(watched, event);
    }
    if (!file_drop_enabled_ || watched == this) return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!drag->mimeData()->hasUrls()) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) break;
            WindowEvent e{WindowEvent::Kind::FileDrop};
            for (const QUrl& u : drop->mimeData()->urls()) {
                if (u.isLocalFile()) e.paths.push_back(u.toLocalFile().toStdString());
            }
            drop->acceptProposedAction();
            app_.on_window_event(*this, e);
            return true;
        }
        default:
            break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The application

AppImpl* AppImpl::instance() { return g_instance.load(); }

AppImpl::AppImpl(const Builder& b, Context context, std::vector<std::string> arguments)
    : settings_(b.settings()),
      context_(std::move(context)),
      arguments_(std::move(arguments)) {
    // At least a few workers even on a small machine: a slow file operation must not make the
    // page wait for its next answer. Walks share two threads of their own.
    workers_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    long_workers_.setMaxThreadCount(2);
    g_instance = this;
}

AppImpl::~AppImpl() {
    // First what may still call back into the application: running requests and workers.
    ending_ = true;
    end_network();
    workers_.waitForDone();
    long_workers_.waitForDone();
    g_instance = nullptr;
    for (WebWindow* w : windows_) delete w;
    windows_.clear();
}

std::optional<ShellError> AppImpl::start() {
    QApplication::setQuitOnLastWindowClosed(false);
    if (!context_.web_files) return ShellError{"no web-file table was given", __FILE__, __LINE__};

    // One named profile: local storage and IndexedDB persist across runs and every window shares them.
    profile_ = new QWebEngineProfile(QStringLiteral("Tolvek"), this);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    profile_->setPersistentStoragePath(data + QStringLiteral("/webview"));
    profile_->setCachePath(cache + QStringLiteral("/webview"));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile_->installUrlSchemeHandler(QByteArray::fromStdString(scheme_of(context_.config.app_origin)),
                                      new AppSchemeHandler(*context_.web_files, context_.config.app_origin, profile_));
    profile_->installUrlSchemeHandler(QByteArray::fromStdString(scheme_of(context_.config.file_origin)),
                                      new FileSchemeHandler(context_.config.file_origin, context_.config.app_origin, profile_));

    for (const ProfileHook& hook : profile_hooks()) hook(*profile_);

    QFile channel_js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channel_js.open(QIODevice::ReadOnly)) return ShellError{"the web channel script is missing", __FILE__, __LINE__};
    qwebchannel_js_ = QString::fromUtf8(channel_js.readAll());

    for (auto& [name, service] : settings_.services) {
        if (service.setup) service.setup(*this);
    }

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
        o.file_drop_enabled = wc.file_drop_enabled;
        WindowResult r = create_window(o);
        if (!r) return ShellError{"the window `" + wc.label + "` could not be created: " + r.error, __FILE__, __LINE__};
    }

    // The tray comes last, so that a failed build shows nothing at all.
    if (settings_.tray) {
        tray_menu_ = std::make_unique<QMenu>();
        for (const TrayMenuItem& item : settings_.tray->menu) {
            QAction* action = tray_menu_->addAction(QString::fromStdString(item.title));
            connect(action, &QAction::triggered, this, [this, id = item.id] {
                TrayEvent e{TrayEvent::Kind::MenuItemClick, id};
                for (auto& l : settings_.tray_listeners) l(*this, e);
            });
        }
        tray_ = std::make_unique<QSystemTrayIcon>(icon_from(config::tray_icon()));
        if (!settings_.tray->tooltip.empty()) tray_->setToolTip(QString::fromStdString(settings_.tray->tooltip));
        tray_->setContextMenu(tray_menu_.get());
        connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            TrayEvent e{TrayEvent::Kind::LeftClick};
            if (reason == QSystemTrayIcon::Trigger) e.kind = TrayEvent::Kind::LeftClick;
            else if (reason == QSystemTrayIcon::Context) e.kind = TrayEvent::Kind::RightClick;
            else if (reason == QSystemTrayIcon::DoubleClick) e.kind = TrayEvent::Kind::DoubleClick;
            else return;
            const QRect g = tray_->geometry();
            e.x = g.x(), e.y = g.y(), e.icon_width = g.width(), e.icon_height = g.height();
            for (auto& l : settings_.tray_listeners) l(*this, e);
        });
        tray_->show();
    }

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
    // Lets a test make the web view impossible to create, to check the fatal start-up path.
    if (qEnvironmentVariableIsSet("TOLVEK_SHELL_FAIL_WEBVIEW")) return {nullptr, "the web view could not be created"};

    // The new page gets the metadata with its own label from the start; only the others are
    // rewritten, so no page's scripts change while its first document loads.
    creating_ = o.label;
    auto* w = new WebWindow(*this, o, url);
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

QString AppImpl::bridge_script(const std::string&) const {
    const Json host = {{"appOrigin", context_.config.app_origin}, {"fileOrigin", context_.config.file_origin}};
    // The channel's own script runs inside the closure, so the page sees only the three globals.
    // Pages of other origins (the backend's sign-in page) learn nothing of the host.
    return QStringLiteral(R"JS((function () {
  if (window.__HOST_IPC__ || location.origin !== %3) return;
%1
  var queue = [];
  var host = null;
  function connect(tries) {
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        host = channel.objects.host;
        var pending = queue;
        queue = null;
        pending.forEach(function (text) { host.post(text); });
      });
    } else {
      // a busy machine may set the transport up late: keep trying, less often as time goes on
      setTimeout(function () { connect(tries + 1); }, Math.min(5 + tries * 5, 200));
    }
  }
  function send(text) { if (queue) queue.push(text); else host.post(text); }
  function refuse(message, text) {
    var f = message && typeof message === 'object' ? window['_' + message.error] : null;
    if (typeof f === 'function') setTimeout(function () { f(text); }, 0);
  }
  Object.defineProperty(window, '__HOST_IPC__', {
    value: function (message) {
      var text;
      // a value too deep to write down is that call's error, like any other refusal
      try { text = JSON.stringify(message); } catch (e) { return refuse(message, 'the message cannot be sent: ' + e.message); }
      send(text);
    },
    enumerable: false, configurable: false, writable: false
  });
  Object.defineProperty(window, '__HOST__', {
    value: Object.freeze(%2), enumerable: false, configurable: false, writable: false
  });
  send(JSON.stringify({ cmd: '__document' }));
  connect(0);
})();
)JS")
        .arg(qwebchannel_js_, QString::fromStdString(dump(host)), QString::fromStdString(dump(Json(context_.config.app_origin))));
}

QString AppImpl::metadata_script(const std::string& label) const {
    Json all = Json::array();
    for (WebWindow* w : windows_) all.push_back({{"label", w->label()}});
    if (creating_) all.push_back({{"label", *creating_}});
    Json meta = {{"__windows", all}, {"__currentWindow", {{"label", label}}}};
    return QStringLiteral("if (location.origin === %2) window.__HOST_METADATA__ = %1;")
        .arg(QString::fromStdString(dump(meta)), QString::fromStdString(dump(Json(context_.config.app_origin))));
}

void AppImpl::refresh_metadata(WebWindow* except) {
    for (WebWindow* w : windows_) {
        if (w != except) w->set_metadata_script(metadata_script(w->label()));
    }
}

// --- the bridge -------------------------------------------------------------------------------

void AppImpl::answer(const std::string& label, const std::string& origin, const std::string& fn_id, const Json& value) {
    if (fn_id.empty()) return;
    auto* w = static_cast<WebWindow*>(window(label));
    // An answer never follows its page to another origin.
    if (!w || origin_of(w->page()->url()) != origin) return;
    w->eval("(function(){var f=window['_" + fn_id + "'];if(typeof f==='function')f(" + dump(value) + ");})();");
}

Responder AppImpl::responder_for(const std::string& label, const std::string& origin, const std::string& callback,
                                 const std::string& error) {
    return Responder([label, origin, callback, error](bool ok, Json value) {
        auto deliver = [label, origin, callback, error, ok, value = std::move(value)] {
            if (AppImpl* app = AppImpl::instance()) app->answer(label, origin, ok ? callback : error, value);
        };
        AppImpl* app = AppImpl::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) deliver();
        else app->post(std::move(deliver));
    });
}

void AppImpl::on_message(WebWindow& window, const QString& text) {
    // A document of another origin gets nothing from the host, not even an error: nothing of
    // what it sent is read.
    const std::string origin = origin_of(window.page()->url());
    if (origin != context_.config.app_origin) {
        std::fprintf(stderr, "bridge: a message from %s was dropped\n", origin.empty() ? "(no origin)" : origin.c_str());
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    auto parsed = bridge::parse_message(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!parsed) {
        std::fprintf(stderr, "bridge: a message that is not a JSON object was dropped\n");
        return;
    }
    Json message = std::move(parsed->message);
    Call call;
    if (auto it = message.find("cmd"); it != message.end() && it->is_string()) call.cmd = it->get<std::string>();
    const std::string callback = message.contains("callback") ? callback_id(message["callback"]) : std::string();
    const std::string error = message.contains("error") ? callback_id(message["error"]) : std::string();
    message.erase("cmd");
    message.erase("callback");
    message.erase("error");
    call.args = std::move(message);
    call.window_label = window.label();
    call.responder = responder_for(window.label(), origin, callback, error);
    if (!parsed->error.empty()) {
        std::fprintf(stderr, "bridge: %s\n", parsed->error.c_str());
        return call.reject(parsed->error);
    }

    if (call.cmd == "__document") {
        // A new document in this window, of whatever origin: the old one's listeners are gone.
        page_listeners_.erase(window.label());
        return;
    }
    route(window, std::move(call));
}

void AppImpl::route(WebWindow& window, Call call) {
    // Kept aside: the call itself is moved into its handler, and a throwing handler must still answer.
    const Responder responder = call.responder;
    try {
        if (call.cmd == "__initialized") {
            call.resolve(nullptr);
            return;
        }
        if (call.cmd == "host") {
            const Json& m = call.args.contains("__hostModule") ? call.args["__hostModule"] : Json();
            const std::string name = m.is_string() ? m.get<std::string>() : std::string();
            auto it = settings_.modules.find(name);
            if (it == settings_.modules.end()) {
                call.reject("module " + (name.empty() ? m.dump() : name) + " not found");
                return;
            }
            it->second(*this, std::move(call));
            return;
        }
        if (call.cmd.rfind("plugin:", 0) == 0) {
            const std::string rest = call.cmd.substr(7);
            const size_t bar = rest.find('|');
            const std::string name = rest.substr(0, bar);
            const std::string op = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            auto it = settings_.services.find(name);
            if (it == settings_.services.end() || !it->second.handle) {
                call.reject("plugin " + name + " not found");
                return;
            }
            it->second.handle(*this, op, std::move(call));
            return;
        }
        if (!settings_.command_handler) {
            call.reject(command_not_found(call.cmd));
            return;
        }
        settings_.command_handler(*this, std::move(call));
    } catch (const std::exception& e) {
        // Bad input from a page is that call's error, never the end of the host.
        responder.reject(e.what());
    }
}

// --- events -------------------------------------------------------------------------------

bool AppImpl::page_listens(const std::string& label, const std::string& event) const {
    auto it = page_listeners_.find(label);
    if (it == page_listeners_.end()) return false;
    for (const PageListener& l : it->second) {
        if (l.event == event && (!l.about || *l.about == label)) return true;
    }
    return false;
}

void AppImpl::deliver_to_page(WebWindow& window, const Event& event) {
    auto it = page_listeners_.find(window.label());
    if (it == page_listeners_.end()) return;
    if (origin_of(window.page()->url()) != context_.config.app_origin) return;
    std::string script;
    for (const PageListener& l : it->second) {
        if (l.event != event.name) continue;
        if (l.about && event.window_label && *l.about != *event.window_label) continue;
        const Json arg = {{"event", event.name},
                          {"windowLabel", event.window_label ? Json(*event.window_label) : Json()},
                          {"payload", event.payload},
                          {"id", l.id}};
        script += "(function(){var f=window['_" + l.handler + "'];if(typeof f==='function')f(" + dump(arg) + ");})();";
    }
    if (!script.empty()) window.eval(script);
}

void AppImpl::notify_host_listeners(const Event& event) {
    auto listeners = host_listeners_;  // a listener may add or remove listeners
    for (auto& [id, entry] : listeners) {
        if (entry.first == event.name) entry.second(*this, event);
    }
}

void AppImpl::emit_event(const Event& event) {
    for (WebWindow* w : std::vector<WebWindow*>(windows_)) deliver_to_page(*w, event);
    notify_host_listeners(event);
}

void AppImpl::emit_event_to(std::string_view label, const Event& event) {
    if (Window* w = window(label)) deliver_to_page(*static_cast<WebWindow*>(w), event);
    notify_host_listeners(event);
}

std::uint64_t AppImpl::listen(std::string name, HostEventListener listener) {
    const std::uint64_t id = next_id_++;
    host_listeners_.push_back({id, {std::move(name), std::move(listener)}});
    return id;
}

void AppImpl::unlisten(std::uint64_t id) {
    std::erase_if(host_listeners_, [id](const auto& e) { return e.first == id; });
}

std::uint64_t AppImpl::add_page_listener(std::string_view label, std::string event, std::optional<std::string> about,
                                         std::string handler) {
    const std::string h = callback_id(Json(handler));
    if (h.empty()) throw std::invalid_argument("invalid listener handler id");
    const std::uint64_t id = next_id_++;
    page_listeners_[std::string(label)].push_back({id, std::move(event), std::move(about), h});
    return id;
}

void AppImpl::remove_page_listener(std::string_view label, std::string_view event, std::uint64_t id) {
    auto it = page_listeners_.find(label);
    if (it == page_listeners_.end()) return;
    std::erase_if(it->second, [&](const PageListener& l) { return l.id == id && l.event == event; });
}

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

void AppImpl::on_destroyed(WebWindow& window) {
    std::erase(windows_, &window);
    WindowEvent e{WindowEvent::Kind::Destroyed};
    on_window_event(window, e);
    page_listeners_.erase(window.label());
    window.QWebEngineView::hide();
    window.deleteLater();
    refresh_metadata();
    if (windows_.empty()) exit(0);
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

void AppImpl::exit(int code) {
    if (exiting_) return;
    exiting_ = true;
    // The exit hooks save where the windows are: take in the moves and resizes the window system
    // has reported but the event queue has not delivered yet.
    QGuiApplication::sync();
    for (auto& [name, service] : settings_.services) {
        if (service.on_exit) service.on_exit(*this);
    }
    QCoreApplication::exit(code);
}

void AppImpl::exit_now(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

int AppImpl::run() {
    const int code = QCoreApplication::exec();
    if (!exiting_) {
        exiting_ = true;
        QGuiApplication::sync();
        for (auto& [name, service] : settings_.services) {
            if (service.on_exit) service.on_exit(*this);
        }
    }
    return code;
}

}  // namespace tolvek::shell::qt
