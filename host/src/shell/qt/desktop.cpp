// shell/desktop.h and shell/window_hooks.h on Qt.
#include "shell/desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include "shell/app.h"
#include "shell/qt/hooks.h"
#include "shell/window_hooks.h"

namespace tolvek::shell {

std::string user_folder(Folder folder) {
    QStandardPaths::StandardLocation where = QStandardPaths::GenericConfigLocation;
    // A Folder value not listed here keeps the generic config location; the result is empty when
    // Qt knows no such location.
    switch (folder) {
        case Folder::Documents: where = QStandardPaths::DocumentsLocation; break;
        case Folder::Downloads: where = QStandardPaths::DownloadLocation; break;
        case Folder::Config: where = QStandardPaths::GenericConfigLocation; break;
        case Folder::Cache: where = QStandardPaths::GenericCacheLocation; break;
        case Folder::AppCache: where = QStandardPaths::CacheLocation; break;
        case Folder::AppData: where = QStandardPaths::AppDataLocation; break;
    }
    return QStandardPaths::writableLocation(where).toStdString();
}

bool open_address(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

void notify(const std::string& app_name, const std::string& title, const std::string& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    // These are the freedesktop Notify arguments in order: app name, replaces id 0 (a new
    // notification), no icon, summary, body, no actions, no hints, and timeout -1 (the server's
    // default).
    notify << QString::fromStdString(app_name) << 0u << QString("") << QString::fromStdString(title)
           << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
    // NoBlock does not wait for the reply, so a failed notification goes unreported.
    QDBusConnection::sessionBus().call(notify, QDBus::NoBlock);
}

Started start_detached(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    QProcess next;
    next.setProgram(QString::fromStdString(program));
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    next.setArguments(list);
    // Listed variables are set on top of the inherited environment; an empty list leaves the
    // environment untouched.
    if (!env.empty()) {
        auto e = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : env) e.insert(QString::fromStdString(name), QString::fromStdString(value));
        next.setProcessEnvironment(e);
    }
    qint64 pid = 0;
    // An empty program is refused before any start is tried, and the fallback text covers failures
    // Qt gives no reason for.
    if (program.empty() || !next.startDetached(&pid)) {
        std::string why = next.errorString().toStdString();
        return {0, why.empty() ? "the program could not be started" : why};
    }
    return {pid, {}};
}

std::vector<std::string> split_command(const std::string& command) {
    std::vector<std::string> out;
    // Qt's splitter honours quotes: a 'b c' becomes ["a", "b c"].
    for (const QString& part : QProcess::splitCommand(QString::fromStdString(command))) out.push_back(part.toStdString());
    return out;
}

namespace {

// The Qt object goes later, never inside its own signal.
class QtHandle : public LoopHandle {
public:
    explicit QtHandle(QObject* object) : object_(object) {}
    // Disconnects first so the callback cannot run once the handle is gone, and uses deleteLater
    // so the object is never deleted inside its own signal. QPointer is null if the object already
    // died with the application.
    ~QtHandle() override {
        if (!object_) return;
        object_->disconnect();
        if (auto* n = qobject_cast<QSocketNotifier*>(object_.data())) n->setEnabled(false);
        if (auto* t = qobject_cast<QTimer*>(object_.data())) t->stop();
        object_->deleteLater();
    }

private:
    QPointer<QObject> object_;
};

}  // namespace

std::unique_ptr<LoopHandle> watch_readable(int fd, std::function<void()> fn) {
    // Parented to the application, so the notifier is destroyed with it even if the handle is
    // kept.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fn = std::move(fn)] { fn(); });
    return std::make_unique<QtHandle>(notifier);
}

std::unique_ptr<LoopHandle> start_timer(int ms, std::function<void()> fn) {
    auto* timer = new QTimer(QCoreApplication::instance());
    // Fires once; keeping the handle only matters for cancelling before it fires.
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [fn = std::move(fn)] { fn(); });
    timer->start(ms);
    return std::make_unique<QtHandle>(timer);
}

void run_after(int ms, std::function<void()> fn) {
    // Has no handle and cannot be cancelled; it is dropped if the application object is destroyed
    // first.
    QTimer::singleShot(ms, QCoreApplication::instance(), [fn = std::move(fn)] { fn(); });
}

void add_window_hooks(WindowHooks hooks) {
    // Runs for each page: created is called at once, and loaded on every finished load.
    qt::add_page_hook([hooks = std::move(hooks)](QWebEnginePage& page, Window& window) {
        if (hooks.created) hooks.created(window);
        if (!hooks.page_loaded) return;
        App* app = &window.app();
        QObject::connect(&page, &QWebEnginePage::loadFinished, &page,
                         [app, label = window.label(), loaded = hooks.page_loaded](bool ok) {
                             // The window is looked up by label on each load, so a load finishing
                             // after the window closed calls nothing.
                             if (Window* w = app->window(label)) loaded(*w, ok);
                         });
    });
}

}  // namespace tolvek::shell
