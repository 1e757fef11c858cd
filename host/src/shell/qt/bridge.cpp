// The bridge between pages and the host: the page script, window metadata, reading and routing
// a page's messages, answers, and events to page and host listeners.
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "bridge_message.h"
#include "shell/qt/app_impl.h"
#include "shell/qt/page_bridge.h"
#include "shell/qt/schemes.h"
#include "shell/qt/support.h"

namespace tolvek::shell::qt {

BridgeObject::BridgeObject(AppImpl& app, WebWindow& window, QObject* page)
    : QObject(page), app_(app), window_(window), page_(page) {}

void BridgeObject::post(const QString& message) {
    // A bridge object whose page is no longer the window's current page drops what it receives, so
    // a replaced document cannot still send calls as the window.
    if (window_.page() != page_) return;
    app_.on_message(window_, message);
}

// Builds the script each page of the app origin runs once: %1 is the web channel library, %2 the
// frozen host object with both origins, %3 the app origin as a JSON string. Messages are queued
// until the channel connects, and the first one is always the "__document" notice. The retry delay
// grows by 5 ms per try and stops growing at 200 ms: tries 0, 1 and 2 wait 5, 10 and 15 ms, and
// try 39 onward waits 200 ms.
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
        pending.forEach(deliver);
      });
    } else {
      // a busy machine may set the transport up late: keep trying, less often as time goes on
      setTimeout(function () { connect(tries + 1); }, Math.min(5 + tries * 5, 200));
    }
  }
  // A message is written into the host object's property: a write crosses the channel alone,
  // where a method call would also bring the channel's own reply back, a second message for the
  // page to take in before the answer. The channel keeps what was written: not a large text.
  function deliver(text) {
    host.message = text;
    var kept = host.__propertyCache__;
    if (kept) for (var k in kept) kept[k] = '';
  }
  function send(text) { if (queue) queue.push(text); else deliver(text); }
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

// Builds the script that sets the page's window list. It is guarded by origin, so a page of
// another origin gets no labels.
QString AppImpl::metadata_script(const std::string& label, WindowRights rights) const {
    Json all = Json::array();
    // A call window learns no other window: a room id is all it takes to join that call.
    if (rights == WindowRights::Call) {
        all.push_back({{"label", label}});
    } else {
        for (WebWindow* w : windows_) all.push_back({{"label", w->label()}});
        // A window still being created is not yet in windows_, so its label is added here to keep
        // it in the list other windows see.
        if (creating_) all.push_back({{"label", *creating_}});
    }
    Json meta = {{"__windows", all}, {"__currentWindow", {{"label", label}}}};
    return QStringLiteral("if (location.origin === %2) window.__HOST_METADATA__ = %1;")
        .arg(QString::fromStdString(dump(meta)), QString::fromStdString(dump(Json(context_.config.app_origin))));
}

// Rebuilds each window's metadata from the current window list; the window passed as except is
// skipped.
void AppImpl::refresh_metadata(WebWindow* except) {
    for (WebWindow* w : windows_) {
        if (w != except) w->set_metadata_script(metadata_script(w->label(), w->rights()));
    }
}

// --- the bridge -------------------------------------------------------------------------------

QString AppImpl::answer_script(const std::string& fn_id, const Json& value) {
    // The answer script calls window['_' + id] only if it is a function, so a page that has
    // dropped its callback gets nothing and no script error.
    return QString::fromStdString("(function(){var f=window['_" + fn_id + "'];if(typeof f==='function')f(" + dump(value) + ");})();");
}

void AppImpl::answer(const std::string& label, const std::string& origin, const QString& script) {
    // Looks the window up by label when the answer is sent; a window closed in the meantime gets
    // no answer.
    auto* w = static_cast<WebWindow*>(window(label));
    // An answer never follows its page to another origin.
    if (!w || origin_of(w->page()->url()) != origin) return;
    w->page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

Responder AppImpl::responder_for(const std::string& label, const std::string& origin, const std::string& callback,
                                 const std::string& error) {
    // Captures labels and ids by value, never the window, so the responder may outlive the window
    // and be called from any thread.
    return Responder([label, origin, callback, error](bool ok, Json value) {
        const std::string& fn = ok ? callback : error;
        // A call sent without the matching callback or error id gets no answer of that kind.
        if (fn.empty()) return;
        AppImpl* app = AppImpl::instance();
        // The application may already be gone when a late asynchronous answer arrives; such an
        // answer is dropped.
        if (!app) return;
        // The answer is written out where it was made, on a worker for the asynchronous calls: the
        // main thread only hands it to the page.
        QString script = answer_script(fn, value);
        // On the application's thread the answer is sent at once; from any other thread it is
        // posted there.
        if (QThread::currentThread() == app->thread()) return app->answer(label, origin, script);
        app->post([label, origin, script = std::move(script)] {
            // The instance is fetched again because the application may end between posting and
            // running.
            if (AppImpl* a = AppImpl::instance()) a->answer(label, origin, script);
        });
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
    // A text that does not parse as an object is dropped with no answer, since no callback id
    // could be read from it.
    auto parsed = bridge::parse_message(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!parsed) {
        std::fprintf(stderr, "bridge: a message that is not a JSON object was dropped\n");
        return;
    }
    Json message = std::move(parsed->message);
    Call call;
    // A missing or non-string cmd leaves cmd empty, which ends in the general command handler or a
    // not-found error.
    if (auto it = message.find("cmd"); it != message.end() && it->is_string()) call.cmd = it->get<std::string>();
    const std::string callback = message.contains("callback") ? callback_id(message["callback"]) : std::string();
    const std::string error = message.contains("error") ? callback_id(message["error"]) : std::string();
    // Removes the control fields so args holds only the call's own arguments.
    message.erase("cmd");
    message.erase("callback");
    message.erase("error");
    call.args = std::move(message);
    call.window_label = window.label();
    // The responder is made before the parse error check, so a partly read message can still be
    // answered through its error callback.
    call.responder = responder_for(window.label(), origin, callback, error);
    if (!parsed->error.empty()) {
        std::fprintf(stderr, "bridge: %s\n", parsed->error.c_str());
        return call.reject(parsed->error);
    }

    // Each new document announces itself first, so listeners registered by the previous document
    // are cleared before any new call.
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
    // Rights are checked before any command, including the built-in ones.
    if (std::optional<std::string> refused = refusal(window.rights(), call)) {
        std::fprintf(stderr, "bridge: %s (window %s)\n", refused->c_str(), window.label().c_str());
        return call.reject(*refused);
    }
    try {
        if (call.cmd == "__initialized") {
            call.resolve(nullptr);
            return;
        }
        if (call.cmd == "host") {
            // The module name must be a string. For {"__hostModule": 42} the error reads "module
            // 42 not found", and a missing field reads "module null not found".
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
        // "plugin:fs|read" gives service "fs" and op "read"; "plugin:fs" gives an empty op.
        if (call.cmd.rfind("plugin:", 0) == 0) {
            const std::string rest = call.cmd.substr(7);
            const size_t bar = rest.find('|');
            const std::string name = rest.substr(0, bar);
            const std::string op = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            auto it = settings_.services.find(name);
            // A service registered without a handle counts as missing.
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
        // A listener with about set matches here only when about is this window's own label.
        if (l.event == event && (!l.about || *l.about == label)) return true;
    }
    return false;
}

// Collects every matching listener into one script and evaluates it once. Pages off the app origin
// get no events.
void AppImpl::deliver_to_page(WebWindow& window, const Event& event) {
    auto it = page_listeners_.find(window.label());
    if (it == page_listeners_.end()) return;
    if (origin_of(window.page()->url()) != context_.config.app_origin) return;
    std::string script;
    for (const PageListener& l : it->second) {
        if (l.event != event.name) continue;
        // Skips a listener only when both it and the event name a window and the names differ; an
        // event with no window label reaches every listener of that name.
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
    // Because the loop runs over a copy, a listener removed during delivery still gets this event,
    // and one added during delivery does not.
    auto listeners = host_listeners_;  // a listener may add or remove listeners
    for (auto& [id, entry] : listeners) {
        if (entry.first == event.name) entry.second(*this, event);
    }
}

void AppImpl::emit_event(const Event& event) {
    // Iterates over a copy so changes to windows_ during delivery do not disturb the loop.
    for (WebWindow* w : std::vector<WebWindow*>(windows_)) deliver_to_page(*w, event);
    notify_host_listeners(event);
}

void AppImpl::emit_event_to(std::string_view label, const Event& event) {
    // An unknown label reaches no page, but host listeners are told in either case.
    if (Window* w = window(label)) deliver_to_page(*static_cast<WebWindow*>(w), event);
    notify_host_listeners(event);
}

std::uint64_t AppImpl::listen(std::string name, HostEventListener listener) {
    // Host and page listeners draw ids from the same counter, so an id never names one of each.
    const std::uint64_t id = next_id_++;
    host_listeners_.push_back({id, {std::move(name), std::move(listener)}});
    return id;
}

void AppImpl::unlisten(std::uint64_t id) {
    // An unknown id changes nothing.
    std::erase_if(host_listeners_, [id](const auto& e) { return e.first == id; });
}

std::uint64_t AppImpl::add_page_listener(std::string_view label, std::string event, std::optional<std::string> about,
                                         std::string handler) {
    const std::string h = callback_id(Json(handler));
    // The handler id is first normalized by callback_id; one that comes out empty is refused with
    // invalid_argument.
    if (h.empty()) throw std::invalid_argument("invalid listener handler id");
    const std::uint64_t id = next_id_++;
    // Creates the label's list on its first listener.
    page_listeners_[std::string(label)].push_back({id, std::move(event), std::move(about), h});
    return id;
}

void AppImpl::remove_page_listener(std::string_view label, std::string_view event, std::uint64_t id) {
    auto it = page_listeners_.find(label);
    if (it == page_listeners_.end()) return;
    // Both id and event must match, so a removal given the wrong event name does nothing.
    std::erase_if(it->second, [&](const PageListener& l) { return l.id == id && l.event == event; });
}

}  // namespace tolvek::shell::qt
