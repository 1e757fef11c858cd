// What every page of the host gets besides the bridge: answers to its permission requests, sound
// without a click, and the host's system notifications in place of the web's.
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <cstdio>
#include <memory>

#include "shell/modules/modules.h"
#include "shell/app.h"
#include "shell/qt/hooks.h"
#include "shell/qt/schemes.h"
#include "shell/rights.h"

namespace tolvek::shell::modules {

namespace {

// The page's Notification, answered by the host: always permitted, shown as a system notice.
// "show" fires once the host has taken it, "error" when it refused.
constexpr char kNotificationScript[] = R"JS((() => {
  if (window.__HOST_NOTIFICATION__ || location.origin !== %1) return;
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

// How long the system's position source may take to give a first position before the page is
// told there is none: within the second the sign-in waits before its exchange anyway.
constexpr int kPositionWaitMs = 800;

bool allowed(const config::Config& config, const QUrl& origin, Feature feature) {
    return feature_allowed(config.app_origin, config.conference_origin, qt::origin_of(origin), feature);
}

// The engine grants a position and then never answers where the system has no position
// source: the page would wait for its own time-out. Ask the system first, and refuse at once
// when it has nothing to give.
void answer_position(QWebEnginePage* page, const QUrl& origin) {
    QPointer<QWebEnginePage> target(page);
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(page);
    if (!source) {
        page->setFeaturePermission(origin, QWebEnginePage::Geolocation, QWebEnginePage::PermissionDeniedByUser);
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto finish = [target, origin, source, done](bool ok) {
        if (*done) return;
        *done = true;
        if (target)
            target->setFeaturePermission(origin, QWebEnginePage::Geolocation,
                                         ok ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
        source->deleteLater();
    };
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [finish](const QGeoPositionInfo&) { finish(true); });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source, [finish](QGeoPositionInfoSource::Error) { finish(false); });
    QTimer::singleShot(kPositionWaitMs + 100, source, [finish] { finish(false); });
    source->requestUpdate(kPositionWaitMs);
    if (source->error() != QGeoPositionInfoSource::NoError) finish(false);
}

void answer_permission(QWebEnginePage* page, const config::Config& config, const QUrl& origin,
                       QWebEnginePage::Feature feature) {
    switch (feature) {
        case QWebEnginePage::Geolocation:
            if (allowed(config, origin, Feature::Position)) return answer_position(page, origin);
            break;
        case QWebEnginePage::Notifications:
        case QWebEnginePage::MediaAudioCapture:
        case QWebEnginePage::MediaVideoCapture:
        case QWebEnginePage::MediaAudioVideoCapture: {
            const bool camera = allowed(config, origin, Feature::Camera);
            const bool microphone = allowed(config, origin, Feature::Microphone);
            const bool yes = feature == QWebEnginePage::Notifications   ? allowed(config, origin, Feature::Notifications)
                             : feature == QWebEnginePage::MediaAudioCapture ? microphone
                             : feature == QWebEnginePage::MediaVideoCapture ? camera
                                                                            : camera && microphone;
            if (yes) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
                return;
            }
            break;
        }
        default:
            break;
    }
    std::fprintf(stderr, "permission refused to %s\n", origin.toString().toStdString().c_str());
    // Answered, so that no page waits on a question nobody is asked.
    page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
}

void prepare_profile(QWebEngineProfile* profile, const std::string& app_origin) {
    if (!profile || !profile->scripts()->find(kScriptName).isEmpty()) return;
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(QString::fromUtf8(kNotificationScript).arg(QString::fromStdString(Json(app_origin).dump())));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    profile->scripts()->insert(script);
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

}  // namespace

void install_page_features() {
    static bool installed = false;  // every builder asks; the hooks serve the whole process
    if (installed) return;
    installed = true;
    qt::add_profile_hook([](QWebEngineProfile& profile) {
        const App* app = qt::shared_app();
        prepare_profile(&profile, app ? app->context().config.app_origin : std::string());
    });
    qt::add_page_hook([](QWebEnginePage& page, Window& window) {
        QWebEnginePage* p = &page;
        const config::Config* config = &window.app().context().config;
        QObject::connect(p, &QWebEnginePage::featurePermissionRequested, p,
                         [p, config](const QUrl& origin, QWebEnginePage::Feature feature) {
                             answer_permission(p, *config, origin, feature);
                         });
    });
}

}  // namespace tolvek::shell::modules
