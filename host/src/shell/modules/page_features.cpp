// What every page of the host gets besides the bridge: answers to its permission requests, sound
// without a click, and the host's system notifications in place of the web's.
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "shell/modules/modules.h"
#include "shell/qt/hooks.h"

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

// Looking up this name in a profile's scripts is what keeps the script from being inserted twice.
constexpr char kScriptName[] = "tolvek-notifications";

// Five features are granted and every other feature is denied. Each request therefore gets an
// answer.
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
    // A profile that already holds the named script is left alone, so repeated hooks neither add a
    // second copy nor set the attribute again. Inside a window, the script's own
    // __HOST_NOTIFICATION__ flag stops it from running twice.
    if (!profile || !profile->scripts()->find(kScriptName).isEmpty()) return;
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(QString::fromUtf8(kNotificationScript));
    // The script is injected at document creation into the main world, so the page's own scripts
    // find the host's Notification already in place. Sub-frames do not get it.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    profile->scripts()->insert(script);
    // Media may play without a user gesture in every page of this profile.
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

}  // namespace

void install_page_features() {
    // The hooks are added once per process, so each profile gets one script and each page gets one
    // permission handler, however many builders run.
    static bool installed = false;  // every builder asks; the hooks serve the whole process
    if (installed) return;
    installed = true;
    qt::add_profile_hook([](QWebEngineProfile& profile) { prepare_profile(&profile); });
    qt::add_page_hook([](QWebEnginePage& page, Window&) {
        QWebEnginePage* p = &page;
        // The page itself is the context object of the connection, so the connection ends when the
        // page is destroyed and the captured pointer is never used after that.
        QObject::connect(p, &QWebEnginePage::featurePermissionRequested, p,
                         [p](const QUrl& origin, QWebEnginePage::Feature feature) { answer_permission(p, origin, feature); });
    });
}

}  // namespace tolvek::shell::modules
