// What every page of the host gets besides the bridge: answers to its permission requests, sound
// without a click, and the host's system notifications in place of the web's.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "shell/modules/modules.h"

namespace tolvek::shell::modules {

namespace {

// The page's Notification, answered by the host: always permitted, shown as a system notice.
// "show" fires once the host has taken it, "error" when it refused.
constexpr char kNotificationScript[] = R"JS((() => {
  if (window.__HOST_NOTIFICATION__) return;
  window.__HOST_NOTIFICATION__ = true;
  const random = () => crypto.getRandomValues(new Uint32Array(1))[0];
  const post = (message) => new Promise((resolve, reject) => {
    const ipc = window.__HOST_IPC__;
    if (typeof ipc !== 'function') { reject(new Error('no host')); return; }
    const ok = random(), err = random();
    const done = () => { delete window['_' + ok]; delete window['_' + err]; };
    window['_' + ok] = (v) => { done(); resolve(v); };
    window['_' + err] = (e) => { done(); reject(new Error(String(e))); };
    ipc({ cmd: 'host', callback: ok, error: err, __hostModule: 'Notification', message });
  });
  class Notification extends EventTarget {
    constructor(title, options = {}) {
      super();
      if (arguments.length === 0) throw new TypeError("Failed to construct 'Notification': 1 argument required");
      this.title = String(title);
      this.body = options.body === undefined ? '' : String(options.body);
      this.icon = options.icon === undefined ? '' : String(options.icon);
      this.tag = options.tag === undefined ? '' : String(options.tag);
      this.data = options.data === undefined ? null : options.data;
      this.silent = !!options.silent;
      this.onshow = this.onclick = this.onclose = this.onerror = null;
      post({ cmd: 'notify', options: { title: this.title, body: this.body, icon: this.icon, tag: this.tag } })
        .then(() => this._fire('show'), () => this._fire('error'));
    }
    _fire(type) {
      const e = new Event(type);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, e);
      this.dispatchEvent(e);
    }
    close() { this._fire('close'); }
    static get permission() { return 'granted'; }
    static requestPermission(callback) {
      if (typeof callback === 'function') callback('granted');
      return Promise.resolve('granted');
    }
    static get maxActions() { return 0; }
  }
  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
})();)JS";

constexpr char kScriptName[] = "tolvek-notifications";

void answer_permission(QWebEnginePage* page, const QUrl& origin, QWebEnginePage::Feature feature) {
    switch (feature) {
        case QWebEnginePage::Notifications:
        case QWebEnginePage::Geolocation:
        case QWebEnginePage::MediaAudioCapture:
        case QWebEnginePage::MediaVideoCapture:
        case QWebEnginePage::MediaAudioVideoCapture:
            page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
            break;
        default:
            // Answered, so that no page waits on a question nobody is asked.
            page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
    }
}

void prepare_profile(QWebEngineProfile* profile) {
    if (!profile || !profile->scripts()->find(kScriptName).isEmpty()) return;
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(QString::fromUtf8(kNotificationScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    profile->scripts()->insert(script);
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

// Finds every page as its view first gets an event, before the page can ask for anything.
class PageWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::ChildAdded && type != QEvent::Polish && type != QEvent::Show) return false;
        auto* view = qobject_cast<QWebEngineView*>(watched);
        if (!view) return false;
        if (type == QEvent::ChildAdded) {
            // The new child is still being made: look at it in the next turn. page() is not asked
            // here, as it would make a default page for a view that has none yet.
            QPointer<QWebEngineView> v(view);
            QMetaObject::invokeMethod(this, [this, v]() {
                if (v)
                    for (auto* page : v->findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly)) hook(page);
            }, Qt::QueuedConnection);
        } else {
            hook(view->page());
        }
        return false;
    }

private:
    void hook(QWebEnginePage* page) {
        if (!page || hooked_.contains(page)) return;
        hooked_.insert(page);
        QObject::connect(page, &QObject::destroyed, this, [this, page]() { hooked_.remove(page); });
        prepare_profile(page->profile());
        QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                         [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                             answer_permission(page, origin, feature);
                         });
    }
    QSet<QObject*> hooked_;
};

void start_watching() {
    auto* app = QCoreApplication::instance();
    if (!app || app->property("tolvek-page-watcher").toBool()) return;
    app->setProperty("tolvek-page-watcher", true);
    app->installEventFilter(new PageWatcher(app));
}

}  // namespace

void install_page_features() {
    if (QCoreApplication::instance())
        start_watching();
    else
        qAddPreRoutine(start_watching);
}

}  // namespace tolvek::shell::modules
