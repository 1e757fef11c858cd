#include "shell/qt/web_window.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QMimeData>
#include <QWebChannel>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include "shell/qt/chooser.h"

#include "shell/qt/app_impl.h"
#include "shell/qt/page_bridge.h"
#include "shell/qt/schemes.h"
#include "shell/qt/support.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tolvek::shell::qt {

namespace {

// How long a mapped window must stay where it was put before the window manager counts as done,
// and how often it is put back at most (a window manager that insists wins in the end).
constexpr int kSettleMs = 1500;
constexpr int kMaxReapplied = 30;
// A page that keeps coming up without its scripts is not made anew for ever.
constexpr int kMaxRemade = 3;

}  // namespace

WebWindow::WebWindow(AppImpl& app, const WindowOptions& o, QUrl url, WindowRights rights)
    : app_(app), label_(o.label), rights_(rights), closable_(o.closable), file_drop_enabled_(o.file_drop_enabled) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { held_.reset(); });
    setWindowTitle(QString::fromStdString(o.title));
    setWindowIcon(icon_from(config::window_icon()));
    resize(o.width > 0 ? o.width : 800, o.height > 0 ? o.height : 600);
    if (o.min_width > 0 || o.min_height > 0) setMinimumSize(o.min_width, o.min_height);
    if (!o.resizable) setFixedSize(size());
    if (!o.decorated) setWindowFlag(Qt::FramelessWindowHint, true);
    if (!o.closable) setWindowFlags(closable_flags(windowFlags(), false));
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // a test switch of development builds: windows whose pages get none of the host's scripts
    const bool bare = app.context().config.debug &&
                      qEnvironmentVariable("TOLVEK_SHELL_PAGE_WITHOUT_SCRIPTS").split(',').contains(QString::fromStdString(label_));
    install_page(make_page(!bare), url);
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

// A page going with the window answers its pending questions as it is deleted: none of them
// may reach a window that is half gone.
WebWindow::~WebWindow() { page_ = nullptr; }

// Everything a page needs is on it before a view shows it or it loads anything: its channel,
// the bridge and metadata scripts, the signals and the hooks of the modules.
QWebEnginePage* WebWindow::make_page(bool with_scripts) {
    auto* page = new ChooserPage(app_.profile(), this);
    page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), new BridgeObject(app_, *this, page));
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
    if (with_scripts) {
        page->scripts().insert(make_script(kBridgeScriptName, app_.bridge_script(label_)));
        page->scripts().insert(make_script(kMetadataScriptName, app_.metadata_script(label_, rights_)));
    }

    // Every navigation to a new document starts a load, whether the page's own, the host's or a
    // redirect: whatever was asked about the old document no longer counts. (A change of address
    // inside one document, the router's, starts none and changes nothing asked.)
    connect(page, &QWebEnginePage::loadStarted, this, [this] { ++document_; });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (page != page_) return;
        if (ok) check_scripts();
        WindowEvent e{WindowEvent::Kind::PageLoaded};
        e.load_ok = ok;
        app_.on_window_event(*this, e);
    });
    // A page's own window.close(): the same as Window.manage "close" (main only hides).
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] {
        if (page == page_) close();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (page == page_ && status != QWebEnginePage::NormalTerminationStatus) app_.on_page_died(*this);
            });
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        set_fullscreen(request.toggleOn());
    });
    for (const PageHook& hook : page_hooks()) hook(*page, *this);
    return page;
}

void WebWindow::install_page(QWebEnginePage* page, const QUrl& url) {
    // Never this->page() here: a view without a page makes one of its own when asked.
    QPointer<QWebEnginePage> old = page_;
    page_ = page;
    ++document_;
    setPage(page);
    page->load(url);
    if (old && old != page) old->deleteLater();
}

// A page made while the engine replaces a dead renderer can come up with the profile's scripts
// but without its own (no bridge, no metadata, no channel), and stays so across reloads: only a
// page made anew gets them. The page is asked whether the bridge ran in the document that just
// loaded. The answer counts only if no load started since and it comes from a finished document
// of the application (the bridge runs as its document is made, before any of its own scripts),
// so a page moving on by itself, to another origin or another page, is never made anew.
void WebWindow::check_scripts() {
    QPointer<QWebEnginePage> asked(page_);
    if (!asked) return;
    const std::string& app_origin = app_.context().config.app_origin;
    if (origin_of(asked->url()) != app_origin) return;
    const std::uint64_t document = document_;
    if (checked_ == document) return;
    checked_ = document;
    asked->runJavaScript(
        QStringLiteral("[typeof window.__HOST_IPC__, location.origin, document.readyState]"), QWebEngineScript::MainWorld,
        [this, asked, document, app_origin](const QVariant& answer) {
            const QVariantList a = answer.toList();
            if (a.size() != 3 || !asked || asked != page_ || document != document_) return;
            // A document only just begun (the next one, if the page moved on before the question
            // reached it) has not run its scripts yet; one that finished loading has run them.
            if (a[1].toString().toStdString() != app_origin || a[2].toString() != QLatin1String("complete")) return;
            if (a[0].toString() == QLatin1String("function")) {
                remade_ = 0;
                return;
            }
            if (a[0].toString() != QLatin1String("undefined")) return;
            if (remade_ >= kMaxRemade) {
                std::fprintf(stderr, "the page of window %s still has no bridge; left as it is\n", label_.c_str());
                return;
            }
            ++remade_;
            std::fprintf(stderr, "the page of window %s came up without its scripts (renderer %lld); made anew\n",
                         label_.c_str(), static_cast<long long>(asked->renderProcessPid()));
            // Its listeners belong to a document that never reached the host.
            app_.on_page_remade(*this);
            const QUrl url = asked->url();
            QMetaObject::invokeMethod(
                this,
                [this, asked, document, url] {
                    if (asked && asked == page_ && document == document_) install_page(make_page(true), url);
                },
                Qt::QueuedConnection);
        });
}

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
void WebWindow::set_title(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    keep_empty_title();
}

// Qt never gives a window an empty name: it writes the program's name in its place. A window
// asked to have no title (a call window) gets its name emptied again on the window system,
// each time Qt has (re)made the native window or written its title.
void WebWindow::keep_empty_title() {
    if (!windowTitle().isEmpty() || !testAttribute(Qt::WA_WState_Created)) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const auto id = static_cast<xcb_window_t>(winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    const xcb_atom_t net_name = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (net_name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, net_name, utf8, 8, 0, nullptr);
    xcb_flush(c);
}

bool WebWindow::event(QEvent* event) {
    const bool done = QWebEngineView::event(event);
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) keep_empty_title();
    return done;
}
std::string WebWindow::title() const { return windowTitle().toStdString(); }

void WebWindow::set_closable(bool closable) {
    if (closable_ == closable) return;
    closable_ = closable;
    set_flags(closable_flags(windowFlags(), closable));
}

// Without customised hints Qt fills in every title-bar button again, the close box among them, and
// the window manager never hears of the change. Customised, the window keeps its title, menu and
// minimize and maximize buttons, and the hints it hands the window manager (_MOTIF_WM_HINTS) carry
// no close function: the close box goes, and so does the manager's own close action.
Qt::WindowFlags WebWindow::closable_flags(Qt::WindowFlags flags, bool closable) {
    if (closable) return (flags & ~Qt::CustomizeWindowHint) | Qt::WindowCloseButtonHint;
    return (flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint) &
           ~Qt::WindowCloseButtonHint;
}

void WebWindow::set_flag(Qt::WindowType flag, bool on) {
    set_flags(on ? windowFlags() | flag : windowFlags() & ~flag);
}

// Changing window flags re-creates the native window, which hides it: show it again as it was.
void WebWindow::set_flags(Qt::WindowFlags flags) {
    if (testAttribute(Qt::WA_WState_Created) == false || windowFlags() == flags) {
        setWindowFlags(flags);
        return;
    }
    const bool was_visible = isVisible();
    const QRect g = QWebEngineView::geometry();
    setWindowFlags(flags);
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

}  // namespace tolvek::shell::qt
